// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/TSplashScreen.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include "shell/SplashPictures.h"
#include "store/Pause.h"

namespace korvel {

// Shows the start picture in a frameless window of fixed size, centred on the primary screen, and
// runs the caller's work behind it before hiding.
TSplashScreen::TSplashScreen() : QWidget(nullptr)
{
    setObjectName(QStringLiteral("SplashScreen"));
    setWindowTitle(QStringLiteral("Загрузка Korvel"));
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
    setFixedSize(489, 241);
}

void TSplashScreen::showFor(Pause& pause, int milliseconds, const std::function<void()>& meanwhile)
{
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
    showPainted(*this);
    QElapsedTimer shown;
    shown.start();
    if (meanwhile)
        meanwhile();
    // The work counts towards the time: of 5000 ms, work of 1200 leaves a wait of 3800, and work
    // of 6000 leaves none.
    const qint64 left = milliseconds - shown.elapsed();
    if (left > 0)
        pause.wait(int(left));
    hide();
}

void TSplashScreen::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintStartPicture(painter, rect());
}

} // namespace korvel
