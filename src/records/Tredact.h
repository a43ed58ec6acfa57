// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>
#include <optional>

#include "records/DiscFormDialog.h"

class QCheckBox;
class QGroupBox;
class QPushButton;

namespace korvel {

// "Редактирование записи": rewrites every field of the disc in the grid's
// current row. The row is found by the title it had when the dialog opened.
// Created once at start-up and reused.
class Tredact : public DiscFormDialog
{
    Q_OBJECT

public:
    Tredact(AppState& state, MainWindowAccess& main);
    ~Tredact() override;

    void FormActivate() override; // reads the current row
    void addbtnClick();           // apply

    QString key() const { return key_; }

    // The form's own controls under the names of this dialog.
    QGroupBox* const GroupBox1 = diskgen;
    QCheckBox* const deldate = dateCheck;
    QPushButton* const aplybutton = confirmKey;
    QPushButton* const cancelbutton = backKey;

private:
    void apply();

    int row_ = -1;
    QString key_;
    bool hadComment_ = false;
    std::optional<QDate> storedReturn_; // DAT2 of the row when the dialog opened
    QDate shownReturn_;                 // the picker and its box as the dialog opened
    bool shownErase_ = false;
};

} // namespace korvel
