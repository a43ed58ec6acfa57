// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "records/DiscFormDialog.h"

class QCheckBox;
class QGroupBox;
class QPushButton;

namespace korvel {

class SettingsBatch;

// "Добавление дисков": enters new discs one after another without closing.
// Created once at start-up (see shell/Windows.h) and reused for the whole run,
// so what its controls hold carries over from one opening to the next.
class TAdd : public DiscFormDialog
{
    Q_OBJECT

public:
    TAdd(AppState& state, MainWindowAccess& main);
    ~TAdd() override;

    void FormActivate() override;
    void addbtnClick();

    // The form's own controls under the names of this dialog.
    QCheckBox* const disdate = dateCheck;
    QPushButton* const addbutton = confirmKey;
    QPushButton* const backbutton = backKey;
    QGroupBox* Config;
    QCheckBox *clean, *names;

private:
    bool addDisc(); // false when a check refused it
    // Remembers values in base.ini; a refusal is reported once per opening and
    // never stops the add.
    void remember(const SettingsBatch& values);

    bool rememberingReported_ = false;
};

} // namespace korvel
