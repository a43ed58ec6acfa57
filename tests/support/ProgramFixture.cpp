// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/ProgramFixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>

#include "shell/Tmain.h"

namespace korvel::test {

// Wires an AppState to the fakes, builds the windows at the first need and pumps the Qt event loop
// until the program or a dialog reaches what a test waits for. The state holds the addresses of
// fakes that are members declared before it, so they outlive it. Both start() and main() create
// the windows, so the folder and its settings have to be prepared before either is called.
ProgramFixture::ProgramFixture()
{
    state.prompter = &prompter;
    state.clock = &clock;
    state.pause = &pause;
    state.urls = &urls;
    state.ender = &ender;
    state.printing = &printing;
    state.ProgramDir = folder.path();
}

ProgramFixture::~ProgramFixture() = default;

void ProgramFixture::createWindows()
{
    if (!windows)
        windows = korvel::createWindows(state);
}

void ProgramFixture::start()
{
    createWindows();
    // Counted before show(), so an activation that already runs inside show() ends the loop below.
    const int before = main().activationCount();
    main().show();
    QElapsedTimer timer;
    timer.start();
    // The five-second limit is tested only between passes: a dialog that blocks in exec() holds
    // the loop until it closes.
    while (main().activationCount() == before && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_GT(main().activationCount(), before) << "the main window never activated";
}

void ProgramFixture::startOnOneDisc()
{
    folder.createCatalogue(QStringLiteral("discs.dbf"), {{QStringLiteral("Doom"),
                                                          QStringLiteral("Игры"),
                                                          QStringLiteral("Шутер"),
                                                          QStringLiteral("Я"),
                                                          QStringLiteral("Я"),
                                                          QDate(2024, 5, 2),
                                                          {},
                                                          QStringLiteral("мой")}});
    folder.useCatalogue(QStringLiteral("discs.dbf"));
    start();
}

Tmain& ProgramFixture::main()
{
    createWindows();
    return *windows->main;
}

// Returns at once. The timer also ticks in the nested event loop of a dialog's exec(), so the call
// has to come before the code that blocks.
void whenModal(std::function<void(QWidget* dialog)> action, int timeoutMs)
{
    auto* timer = new QTimer;
    auto elapsed = std::make_shared<QElapsedTimer>();
    elapsed->start();
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, elapsed, action, timeoutMs] {
        if (QWidget* dialog = QApplication::activeModalWidget()) {
            // Stopped before action runs, since action may run an event loop in which another tick
            // would call it again. Deleting later keeps the captures valid meanwhile.
            timer->stop();
            timer->deleteLater();
            action(dialog);
        } else if (elapsed->elapsed() > timeoutMs) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "no modal dialog was shown";
        }
    });
    timer->start();
}

void processEvents()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

bool waitUntil(const std::function<bool()>& condition, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    // Tested before any event runs, so a condition that already holds returns true without
    // touching the event loop.
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

} // namespace korvel::test
