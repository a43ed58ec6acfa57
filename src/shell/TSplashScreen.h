// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

namespace korvel {

class Pause;

// "Загрузка Korvel": the start-up splash, shown before any other window.
class TSplashScreen : public QWidget
{
    Q_OBJECT

public:
    TSplashScreen();

    // Shows and paints the picture, waits without handling events, hides.
    void showFor(Pause& pause, int milliseconds = 5000);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace korvel
