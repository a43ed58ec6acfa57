// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>

#include "store/SettingsKeys.h"
#include "ui/ChromeDialog.h"

class QGroupBox;

namespace korvel {

struct AppState;
class PanelButton;
class MainWindowAccess;

// "Создание цветовой схемы": the three colours of the custom scheme. Each row
// runs the one colour dialog and writes its colour text at once; the main
// window shows the colour at once. Opened only from the options dialog.
// Created once at start-up (see shell/Windows.h) and reused for the whole run.
class Ttheme_crt : public ChromeDialog
{
    Q_OBJECT

public:
    Ttheme_crt(AppState& state, MainWindowAccess& main);

    QGroupBox* GroupBox1 = nullptr;
    PanelButton* editbtn = nullptr;  // grid title cells, "Color Table Title"
    PanelButton* edit2btn = nullptr; // grid data cells, "Color Table"
    PanelButton* edit3btn = nullptr; // status bar, "Color Status Bar"
    PanelButton* okbtn = nullptr;

    // The colour the one colour dialog opens with: black at first, then the
    // last colour confirmed in it.
    QColor dialogColour() const { return color1; }

    void editbtnClick();
    void edit2btnClick();
    void edit3btnClick();
    void okbtnClick();

private:
    enum class Element { Table, Title, StatusBar };
    void changeColour(Element element);

    AppState& state_;
    MainWindowAccess& main_;
    QColor color1 = Qt::black;
};

} // namespace korvel
