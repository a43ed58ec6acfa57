// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>

#include "prefs/FontText.h"
#include "prefs/ProgramShortcuts.h"
#include "store/CatalogueSchema.h"
#include "ui/ChromeDialog.h"

class QCheckBox;
class QGroupBox;
class QRadioButton;
class QTreeWidget;

namespace korvel {

struct AppState;
class PanelButton;
class MainWindowAccess;

// "Настройки": the program's preferences. Every control acts the moment it is
// used (writes its key, changes the main window); there is no OK or Cancel.
// Created once at start-up (see shell/Windows.h) and reused for the whole run;
// each showing keeps the page last shown and refreshes the controls.
class Toptions : public ChromeDialog
{
    Q_OBJECT

public:
    Toptions(AppState& state, MainWindowAccess& main);

    static QString statusText(); // panel 0 of the main window while the dialog is in use

    // --- Controls (designer names) ---------------------------------------------
    QTreeWidget* oplist = nullptr;
    PanelButton* closebtn = nullptr;

    QGroupBox* lfont = nullptr;
    PanelButton* editbtn = nullptr;  // table title font
    PanelButton* edit2btn = nullptr; // table font
    PanelButton* editbtn3 = nullptr; // status bar font

    QGroupBox* lcolor = nullptr;
    QRadioButton* standart_sel = nullptr;
    QRadioButton* korvel_sel = nullptr;
    QRadioButton* velmora_sel = nullptr;
    QRadioButton* custom_sel = nullptr;
    PanelButton* coledit = nullptr;

    QGroupBox* lconfirmation = nullptr;
    QCheckBox* check_exit = nullptr;
    QCheckBox* check_del = nullptr;

    QGroupBox* lremembers = nullptr;
    QCheckBox* check_remembers = nullptr;
    QCheckBox* check_notify = nullptr; // «Уведомлять на рабочем столе»

    QGroupBox* lactions = nullptr;
    QRadioButton* red = nullptr;
    QRadioButton* com = nullptr;

    QGroupBox* lsize = nullptr;
    QRadioButton* wind = nullptr;
    QRadioButton* full = nullptr;
    PanelButton* colrst = nullptr;

    QGroupBox* lshortcuts = nullptr;
    QCheckBox* ondesktop = nullptr;
    QCheckBox* inmenu = nullptr;

    // The seven pages in list order.
    QList<QGroupBox*> pages() const;

    // The font the one font dialog opens with: the last one confirmed in it.
    const Font& lastDialogFont() const { return Font1; }
    // Verdana, height -15, clWindowText, no styles.
    static Font startingDialogFont();

    // Where the shortcut files go (the user's desktop and applications folders
    // unless a test says otherwise).
    void setShortcutFolders(const ShortcutFolders& folders);
    ProgramShortcuts shortcuts() const;
    // The icon the entries name: a file of the main window's icon, written on
    // demand in the icons folder.
    QString programIconFile() const;

    // --- Handlers ------------------------------------------------------------
    void FormActivate();
    void oplistClick();
    void hideall();
    void editbtnClick();
    void edit2btnClick();
    void editbtn3Click();
    void coleditClick();
    void standart_selClick();
    void korvel_selClick();
    void velmora_selClick();
    void custom_selClick();
    void check_exitClick();
    void check_delClick();
    void check_remembersClick();
    void check_notifyClick();
    void redClick();
    void comClick();
    void windClick();
    void fullClick();
    void colrstClick();
    void ondesktopClick();
    void inmenuClick();
    void closebtnClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildList();
    void buildFontsPage();
    void buildColourPage();
    void buildConfirmationPage();
    void buildRemindersPage();
    void buildActionsPage();
    void buildSizesPage();
    void buildShortcutsPage();
    QGroupBox* addPage(const QString& objectName, const QString& caption);
    // Runs the font dialog; true with Font1 updated when the user confirms.
    bool runFontDialog();
    void selectScheme(const QString& value);
    void setDoubleClick(bool edits);
    void onToggled(QRadioButton* button, void (Toptions::*action)());
    void placeOrRemove(QCheckBox* box, ShortcutPlace place);

    AppState& state_;
    MainWindowAccess& main_;
    // The one font dialog's font; its colour stays as the dialog holds it.
    Font Font1;
    bool filling_ = false; // FormActivate sets the controls without their actions
    ShortcutFolders shortcutFolders_ = ShortcutFolders::standard();
};

// The column widths colrst gives a grid gridWidth pixels wide: the design
// proportions, without the fitting to the grid (30, 231, 91, 91, 122, 122,
// 100, 100 at 917 pixels).
std::array<int, schema::GridColumnCount> resetColumnWidths(int gridWidth);

} // namespace korvel
