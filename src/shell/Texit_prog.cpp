// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/Texit_prog.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include "shell/SplashPictures.h"
#include "shell/Tmain.h"
#include "store/Clock.h"
#include "store/Pause.h"
#include "store/Prompter.h"
#include "store/SettingsKeys.h"
#include "store/engine/StoreError.h"
#include "ui/AppState.h"
#include "ui/ProgramEnd.h"

namespace korvel {

// Shows the exit picture in a frameless window kept above the others, then ends the program with
// code 0. showSplash centres the window and calls FormActivate, which does the rest in one pass,
// so the caller gets control back after the end was requested.
Texit_prog::Texit_prog(AppState& state, Tmain& main) : QWidget(nullptr), state_(state)
{
    Q_UNUSED(main);
    setObjectName(QStringLiteral("exit_prog"));
    setWindowTitle(QStringLiteral("Выход из Korvel"));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setFixedSize(500, 119);
}

void Texit_prog::showSplash()
{
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
    FormActivate();
}

void Texit_prog::FormActivate()
{
    // A failed write of the time is reported and then passed over, so a settings file that cannot
    // be written does not keep the program from ending.
    try {
        SettingsFile settings = state_.settings();
        settings.writeDateTime(settings::LastUse, state_.clock->now());
    } catch (const StoreError& error) {
        state_.prompter->showError(error);
    }
    // On screen and painted before the wait, which handles no events.
    showPainted(*this);
    state_.pause->wait(2000);
    state_.ender->end(0);
}

void Texit_prog::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintExitPicture(painter, rect());
}

} // namespace korvel
