// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/TSplashScreen.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include "shell/SplashPictures.h"
#include "store/Pause.h"

namespace korvel {

TSplashScreen::TSplashScreen() : QWidget(nullptr)
{
    setObjectName(QStringLiteral("SplashScreen"));
    setWindowTitle(QStringLiteral("Загрузка Korvel"));
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
    setFixedSize(489, 241);
}

void TSplashScreen::showFor(Pause& pause, int milliseconds)
{
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
    showPainted(*this);
    pause.wait(milliseconds);
    hide();
}

void TSplashScreen::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintStartPicture(painter, rect());
}

} // namespace korvel
