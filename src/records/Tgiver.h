// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>

#include "ui/ChromeDialog.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;

namespace korvel {

struct AppState;
class PanelButton;
class Query;
class MainWindowAccess;

// "Отдать диск": records a new holder of the disc in the grid's current row
// and the date it must come back. No default or cancel button: Enter and Esc
// mean nothing here. Created once at start-up and reused.
class Tgiver : public ChromeDialog
{
    Q_OBJECT

public:
    Tgiver(AppState& state, MainWindowAccess& main);
    ~Tgiver() override;

    void FormActivate();
    void okbtnClick();
    void closebtnClick();
    void nodateClick();

    QGroupBox *GroupBox1, *GroupBox2;
    QComboBox* whr;
    QDateEdit* date1;
    QCheckBox* nodate;
    PanelButton *okbtn, *closebtn;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void give();

    AppState& state_;
    MainWindowAccess& main_;
    std::unique_ptr<Query> query_;
    int row_ = -1;
};

} // namespace korvel
