// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <functional>
#include <memory>

#include "records/DiscForm.h"
#include "records/RecordRows.h"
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
class SettingsFile;
class MainWindowAccess;

// "Добавление дисков": enters new discs one after another without closing.
// Created once at start-up (see shell/Windows.h) and reused for the whole run,
// so what its controls hold carries over from one opening to the next.
class TAdd : public ChromeDialog
{
    Q_OBJECT

public:
    TAdd(AppState& state, MainWindowAccess& main);
    ~TAdd() override;

    void FormActivate(); // fills the dialog; runs at every opening
    void addbtnClick();
    void closebtnClick();
    void disdateClick();  // the picker follows the box
    void FormMouseMove(); // owner equal to user: no return date

    QGroupBox *diskname, *disktyp, *diskgen, *diskowner, *diskuser, *dateback, *diskcomment,
        *Config;
    QLineEdit* name1;
    QComboBox *type1, *gen1, *own, *whr;
    QDateEdit* date1;
    QCheckBox* disdate;
    QPlainTextEdit* Memo1;
    QCheckBox *clean, *names;
    PanelButton *addbtn, *closebtn;
    QPushButton *addbutton, *backbutton;

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::array<records::ValueList, 4> valueLists() const;
    void refreshValueLists();
    bool addDisc(); // false when a check refused it
    // Remembers values in base.ini; a refusal is reported once per opening and
    // never stops the add.
    void remember(const std::function<void(SettingsFile&)>& write);

    AppState& state_;
    MainWindowAccess& main_;
    DiscForm form_;
    std::unique_ptr<Query> listQuery_;
    std::unique_ptr<Query> writeQuery_;
    bool rememberingReported_ = false;
};

} // namespace korvel
