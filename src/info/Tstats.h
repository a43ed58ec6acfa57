// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/ChromeDialog.h"

namespace korvel {

struct AppState;
class MainWindowAccess;
class PanelButton;
class StatisticsPicture;

// «Статистика»: the catalogue and its loans in pictures, saved as PNG or printed.
class Tstats : public ChromeDialog
{
    Q_OBJECT
public:
    Tstats(AppState& state, MainWindowAccess& main);
    ~Tstats() override;

    // Counts the catalogue afresh; false (after saying why) when it cannot be read.
    bool refresh();

    StatisticsPicture* picture = nullptr;
    PanelButton* savebtn = nullptr;
    PanelButton* printbtn = nullptr;
    PanelButton* closebtn = nullptr;

    void savebtnClick();
    void printbtnClick();
    void closebtnClick();

private:
    AppState& state_;
    MainWindowAccess& main_;
};

} // namespace korvel
