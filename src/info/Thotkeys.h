// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

#include "ui/ChromeDialog.h"

class QGroupBox;

namespace korvel {

struct AppState;
class PanelButton;
class MainWindowAccess;

// "Горячие клавиши": the list of the main window's keyboard shortcuts, text only.
// Created once at start-up (see shell/Windows.h) and reused.
class Thotkeys : public ChromeDialog
{
    Q_OBJECT

public:
    Thotkeys(AppState& state, MainWindowAccess& main);

    static const QStringList& lines();

    void closebtnClick();

    QGroupBox* GroupBox1;
    PanelButton* closebtn;
};

} // namespace korvel
