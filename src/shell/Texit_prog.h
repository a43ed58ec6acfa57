// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

namespace korvel {

struct AppState;
class Tmain;

// "Выход из Korvel": the exit splash. Showing it records "Last Use", keeps the
// picture on screen for 2000 ms and ends the program.
class Texit_prog : public QWidget
{
    Q_OBJECT

public:
    Texit_prog(AppState& state, Tmain& main);

    void showSplash(); // show, activate, end
    void FormActivate();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppState& state_;
};

} // namespace korvel
