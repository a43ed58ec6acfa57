// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/LongWork.h"

#include <QApplication>
#include <QEventLoop>
#include <QFontMetrics>
#include <QProgressDialog>
#include <QScreen>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <future>
#include <thread>

namespace korvel {

namespace {

constexpr int DefaultDelayMs = 500;
int delay = DefaultDelayMs;
bool running = false;

// A window frame's title bar holds the window's icon and its buttons beside
// the title, in a bold face on most desktops.
constexpr int TitleBarRoom = 140;

// The window as it stands before the work holds its thread: a menu whose
// command started the work is closed, and what it covered is painted again
// now rather than once the work ends.
void showCalm(QWidget* parent)
{
    while (QWidget* popup = QApplication::activePopupWidget()) {
        if (!popup->close())
            break;
    }
    if (parent && parent->window()->isVisible())
        parent->window()->repaint();
}

// A progress dialog is as narrow as its line; the window manager would cut
// a longer title in the middle.
void fitTitle(QProgressDialog& progress, const QString& caption)
{
    QFont bold = progress.font();
    bold.setBold(true);
    int wanted = QFontMetrics(bold).horizontalAdvance(caption) + TitleBarRoom;
    if (const QScreen* screen = progress.screen())
        wanted = std::min(wanted, screen->availableGeometry().width());
    progress.setMinimumWidth(std::max(progress.minimumWidth(), wanted));
}

} // namespace

int LongWork::delayMs()
{
    return delay;
}

void LongWork::setDelayForTesting(int milliseconds)
{
    delay = milliseconds < 0 ? DefaultDelayMs : milliseconds;
}

bool LongWork::busy()
{
    return running;
}

void LongWork::run(QWidget* parent, const QString& caption, const QString& label,
                   const std::function<void()>& work)
{
    if (running) {
        // Work started from within other work's wait runs in line.
        work();
        return;
    }
    running = true;
    showCalm(parent);
    std::exception_ptr failure;
    std::atomic<bool> done{false};
    std::promise<void> finished;
    std::future<void> ended = finished.get_future();
    QEventLoop loop;
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        done = true;
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        finished.set_value();
    });
    // Quick work is waited for as if it ran here: nothing else runs meanwhile.
    if (delay > 0 &&
        ended.wait_for(std::chrono::milliseconds(delay)) == std::future_status::ready) {
        worker.join();
        running = false;
        if (failure)
            std::rethrow_exception(failure);
        return;
    }

    QProgressDialog progress(label, QString(), 0, 0, parent);
    progress.setObjectName(QStringLiteral("longWorkProgress"));
    progress.setWindowTitle(caption);
    progress.setCancelButton(nullptr);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    progress.setAutoReset(false);
    progress.setAutoClose(false);
    progress.setValue(0);
    fitTitle(progress, caption);
    progress.show();
    // Paint events and timers go on; the user's input waits for the end.
    while (!done)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker.join();
    progress.hide();
    running = false;
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace korvel
