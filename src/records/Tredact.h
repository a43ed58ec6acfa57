// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>
#include <memory>
#include <optional>

#include "records/DiscForm.h"
#include "ui/ChromeDialog.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace korvel {

struct AppState;
class PanelButton;
class Query;
class MainWindowAccess;

// "Редактирование записи": rewrites every field of the disc in the grid's
// current row. The row is found by the title it had when the dialog opened.
// Created once at start-up and reused; deldate keeps its state between openings.
class Tredact : public ChromeDialog
{
    Q_OBJECT

public:
    Tredact(AppState& state, MainWindowAccess& main);
    ~Tredact() override;

    void FormActivate(); // reads the current row; runs at every opening
    void addbtnClick();  // apply
    void closebtnClick();
    void deldateClick();
    void FormMouseMove();

    QString key() const { return key_; }

    QGroupBox *diskname, *disktyp, *GroupBox1, *diskowner, *diskuser, *dateback, *diskcomment;
    QLineEdit* name1;
    QComboBox *type1, *gen1, *own, *whr;
    QDateEdit* date1;
    QCheckBox* deldate;
    QPlainTextEdit* Memo1;
    PanelButton *addbtn, *closebtn;
    QPushButton *aplybutton, *cancelbutton;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void apply();

    AppState& state_;
    MainWindowAccess& main_;
    DiscForm form_;
    std::unique_ptr<Query> listQuery_;
    std::unique_ptr<Query> writeQuery_;
    int row_ = -1;
    QString key_;
    bool hadComment_ = false;
    std::optional<QDate> storedReturn_; // DAT2 of the row when the dialog opened
    QDate shownReturn_;                 // the picker and its box as the dialog opened
    bool shownErase_ = false;
};

} // namespace korvel
