#pragma once

#include "ui/ChromeDialog.h"

class QPlainTextEdit;

namespace korvel {

struct AppState;
class PanelButton;
class Tmain;

// "Комментарий к записи": the current row's comment, read-only.
// Created once at start-up and reused.
class Tcomment : public ChromeDialog
{
    Q_OBJECT

public:
    Tcomment(AppState& state, Tmain& main);

    void FormActivate();
    void closebtnClick();

    QPlainTextEdit* Memo1;
    PanelButton* closebtn;

protected:
    void showEvent(QShowEvent* event) override;

private:
    AppState& state_;
    Tmain& main_;
};

} // namespace korvel
