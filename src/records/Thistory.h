// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>

#include "ui/ChromeDialog.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QTableView;

namespace korvel {

struct AppState;
class LoanTableModel;
class MainWindowAccess;
class PanelButton;

// «История выдачи»: the loans of one disc, or every loan with the filters by
// person, period and state, sortable columns, the totals and an export to CSV.
class Thistory : public ChromeDialog
{
    Q_OBJECT
public:
    Thistory(AppState& state, MainWindowAccess& main);
    ~Thistory() override;

    // Reads the history afresh: the loans of title, or every loan without one.
    // False (after saying why) when the history cannot be read.
    bool showLoansOf(const std::optional<QString>& title);

    LoanTableModel* model() const { return model_; }

    QCheckBox* onlyDisc = nullptr; // «Только диск «...»»
    QComboBox* who = nullptr;      // «Кому:», «Все» first
    QCheckBox* period = nullptr;   // «Отданы с»
    QDateEdit* from = nullptr;
    QDateEdit* to = nullptr;
    QCheckBox* notBack = nullptr;  // «Не возвращены»
    QCheckBox* lateBack = nullptr; // «Возвращены с опозданием»
    QTableView* list = nullptr;
    QLabel* totals = nullptr;
    PanelButton* exportbtn = nullptr;
    PanelButton* closebtn = nullptr;

    void filterChange();
    void exportbtnClick();
    void closebtnClick();

private:
    AppState& state_;
    MainWindowAccess& main_;
    LoanTableModel* model_ = nullptr;
    QString title_;
    bool hasTitle_ = false;
    bool filling_ = false;
};

} // namespace korvel
