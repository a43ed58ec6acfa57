// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/ChromeDialog.h"

class QLabel;
class QLineEdit;

namespace korvel {

struct AppState;
class Tmain;
class PanelButton;

// "Авторизация": asks for the current user's name on the first run and from
// "Выбрать имя". The name field keeps what was typed for the whole run.
class Tstart : public ChromeDialog
{
    Q_OBJECT

public:
    Tstart(AppState& state, Tmain& main);

    QLineEdit* Edit1 = nullptr;
    PanelButton* okbtn = nullptr;
    PanelButton* hlpbtn = nullptr;
    PanelButton* closebtn = nullptr;
    QLabel* Memo1 = nullptr; // the help text, over the four text lines when shown

    void okbtnClick();
    void hlpbtnClick();
    void closebtnClick();

private:
    AppState& state_;
};

} // namespace korvel
