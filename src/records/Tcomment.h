// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/ChromeDialog.h"

class QPlainTextEdit;

namespace korvel {

struct AppState;
class PanelButton;
class MainWindowAccess;

// "Комментарий к записи": the current row's comment, read-only.
// Created once at start-up and reused.
class Tcomment : public ChromeDialog
{
    Q_OBJECT

public:
    Tcomment(AppState& state, MainWindowAccess& main);

    void FormActivate();
    void closebtnClick();

    QPlainTextEdit* Memo1;
    PanelButton* closebtn;

protected:
    void showEvent(QShowEvent* event) override;

private:
    AppState& state_;
    MainWindowAccess& main_;
};

} // namespace korvel
