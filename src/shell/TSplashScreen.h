// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>
#include <functional>

namespace korvel {

class Pause;

// "Загрузка Korvel": the start-up splash, shown before any other window.
class TSplashScreen : public QWidget
{
    Q_OBJECT

public:
    TSplashScreen();

    // Shows and paints the picture, does the work that shows nothing (the
    // windows are built behind it), waits out the rest of the time without
    // handling events, hides. The picture stays the given time in all, however
    // long the work takes within it.
    void showFor(Pause& pause, int milliseconds = 5000,
                 const std::function<void()>& meanwhile = {});

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace korvel
