#pragma once

#include <QDialog>

namespace korvel {

struct AppState;
class Tmain;

// Created once at start-up (see shell/Windows.h) and reused for the whole run.
class Tsel_user : public QDialog
{
    Q_OBJECT

public:
    Tsel_user(AppState& state, Tmain& main);

private:
    AppState& state_;
    Tmain& main_;
};

} // namespace korvel
