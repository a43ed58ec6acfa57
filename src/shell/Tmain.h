// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMainWindow>
#include <QSet>
#include <QString>
#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "shell/StatusPanels.h"
#include "store/engine/Connection.h"
#include "store/engine/Query.h"
#include "ui/AppState.h"
#include "ui/MainWindowAccess.h"
#include "view/ColumnLayout.h"
#include "view/ViewSelection.h"

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QToolBar;
class QStatusBar;

namespace korvel {

struct Windows;
class CatalogueGrid;
class LoanCommands;

// The main window: menus, tool bar, the grid t1, the status bar bar1, the one
// connection to the catalogue folder and the main data set the grid shows.
//
// Command handlers are declared here and defined by command group beside this
// file (TmainFileCommands.cpp, TmainViewCommands.cpp, TmainRecordCommands.cpp,
// TmainPrefsCommands.cpp, TmainInfoCommands.cpp). The dialogs reach the window
// only through MainWindowAccess.
class Tmain : public QMainWindow, public MainWindowAccess
{
    Q_OBJECT

public:
    explicit Tmain(AppState& state, QWidget* parent = nullptr);
    ~Tmain() override;

    static QString caption() { return QStringLiteral("Korvel - Каталог дисков"); }

    AppState& state() { return state_; }
    QWidget& widget() override { return *this; }
    Connection& connection() override { return connection_; }
    Query& mainQuery() override { return mainQuery_; } // the main data set, shown by t1
    Query& secondQuery() { return secondQuery_; }      // the overdue reminder and the clear command
    Windows& windows();                                // every window of the program
    void setWindows(Windows* windows) { windows_ = windows; }

    // --- Operations shared by the whole program -------------------------------
    void MM();          // status bar refresh from the settings and AppState
    void MenuEnable();  // the catalogue commands on
    void MenuDisable(); // the catalogue commands off
    // Build and run the view query (view layer); a view that takes long shows
    // progressLabel (or a general one) in a progress dialog meanwhile.
    void MenuSel(const QString& progressLabel = {});
    // Opens the main data set with the statement it holds, its rows read on a
    // thread of their own behind a progress dialog when that takes long. A
    // view named by viewKey (its statement and parameter) that ran on the
    // same version of the table takes the rows it had again.
    void openMainQuery(const QString& progressLabel, const QString& viewKey = {});
    void MenuUnChk();   // clear the check marks of the filter items
    void SortUnChk();   // clear the check marks of the sort items
    void TableClr();    // the plain column titles
    void ColResize();   // status panel widths and column widths
    void BaseUpgrade(); // rebuild the table into the current layout (file commands)
    // The activation sequence: read the settings, open the catalogue, run the view.
    // Runs by itself the first time the window is shown; the options dialog runs it again.
    void ActivationSequence() override;
    int activationCount() const { return activations_; }
    // True while the first activation runs, its questions included.
    bool activating() const { return activating_; }

    // The hidden comment control: the current row's COMM once bound, else "".
    QString commentText() const override;
    void bindComment(bool bound);
    bool commentBound() const { return commentBound_; }

    // Status bar panels 0 (notes and hints), 1 (filter caption), 2 (disc count).
    QString panelText(int panel) const;
    void setPanelText(int panel, const QString& text) override;
    void setStatusText(int panel, const QString& text) { setPanelText(panel, text); }
    QLabel* panel(int index) const { return panels_[index]; }

    // The filter and sort of the grid with the values the pickers chose.
    ViewSelection& viewSelection() { return selection_; }
    void applyChosenFilter(FilterItem item, const QString& storedValue) override;

    CatalogueGrid* catalogueGrid() override { return t1; }
    QStatusBar* statusPanels() override { return bar1; }

    // Runs the double-click command chosen by "On Dbl Click" ("edit" or "comment").
    bool doubleClickEdits() const { return dblClickEdits_; }

    LoanCommands& loanCommands() { return *loanCommands_; }

    // Exit: the F10 item and quitcd (with "Confirm Exit"); the close box never asks.
    void quitCommand();

    // --- Controls (designer names) ---------------------------------------------
    // Файл
    QMenu* fileMenu = nullptr;
    QAction* createItem = nullptr; // "Создать"
    QAction* saveAsItem = nullptr; // "Сохранить как"
    QAction* loadItem = nullptr;   // "Загрузить"
    QAction* nameItem = nullptr;   // "Выбрать имя"
    QAction* clearItem = nullptr;  // "Очистить базу"
    QAction* exportItem = nullptr; // "Экспорт..."
    QAction* printItem = nullptr;  // "Печать..." Ctrl+P
    QAction* exitItem = nullptr;   // "Выход" F10
    // Диск
    QMenu* discMenu = nullptr;
    QAction* addItem = nullptr;    // "Добавить" Ctrl+A
    QAction* deleteItem = nullptr; // "Удалить" Ctrl+D
    QAction* editItem = nullptr;   // "Редактировать" Ctrl+E
    QAction* giveItem = nullptr;   // "Отдать" Ctrl+G
    QAction* returnItem = nullptr; // "Вернуть" Ctrl+B
    // Упорядочить
    QMenu* N20 = nullptr;
    QAction *N21 = nullptr, *N22 = nullptr, *N50 = nullptr, *N34 = nullptr, *N70 = nullptr,
            *N35 = nullptr, *N71 = nullptr, *N44 = nullptr;
    // Отбор
    QMenu *N5 = nullptr, *N10 = nullptr, *N36 = nullptr, *N13 = nullptr, *N18 = nullptr;
    QAction *N9 = nullptr, *N11 = nullptr, *N12 = nullptr;                  // by owner
    QAction *J1 = nullptr, *N37 = nullptr;                                  // by holder
    QAction *N15 = nullptr, *N14 = nullptr, *N16 = nullptr, *N17 = nullptr, // by type
                                                                *CD1 = nullptr, *N33 = nullptr,
            *N48 = nullptr;
    QAction *N68 = nullptr, *N19 = nullptr, *N60 = nullptr; // by date
    QAction* N23 = nullptr;                                 // "Отменить" F4
    // Top-level items
    QAction* N69 = nullptr; // "Поиск" F3
    QAction* N49 = nullptr; // "Настройки" F2
    // ?
    QMenu* helpMenu = nullptr;
    QAction *N73 = nullptr, *Korvel1 = nullptr, *N45 = nullptr, *N3 = nullptr, *N28 = nullptr;

    // Tool bar, left to right.
    QToolBar* ToolBar1 = nullptr;
    QAction *load = nullptr, *save = nullptr, *addcd = nullptr, *delcd = nullptr, *givecd = nullptr,
            *returncd = nullptr, *showall = nullptr, *editcd = nullptr, *search = nullptr,
            *opt = nullptr, *quitcd = nullptr;
    QLineEdit* finder = nullptr;
    QAction* finderAction = nullptr; // the tool bar's slot holding finder

    // Grid, its pop-up menu and the hidden comment control.
    CatalogueGrid* t1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction *N65 = nullptr, *N56 = nullptr, *N29 = nullptr, *N53 = nullptr, *N47 = nullptr,
            *N46 = nullptr;
    QPlainTextEdit* DBMemo1 = nullptr;

    QStatusBar* bar1 = nullptr;

    // --- Handlers, by command group -------------------------------------------
    // Shell (Tmain.cpp)
    void FormActivate();
    void nameItemClick(); // "Выбрать имя"
    void exitItemClick(); // "Выход", quitcd

    // File commands (src/shell/TmainFileCommands.cpp)
    void createItemClick(); // "Создать"
    void loadItemClick();   // "Загрузить", load
    // "Загрузить" on a file named beforehand (the command line, a later copy):
    // the same checks, rename offer and upgrade; a file that is missing, not
    // readable or not a dBase table gets a message and nothing changes. An
    // empty name asks with the open dialog.
    void loadCatalogueFile(const QString& file);
    // The start's overdue reminder, once per run, on the catalogue open now.
    void remindOverdue();
    void saveAsItemClick(); // "Сохранить как", save
    void clearItemClick();  // "Очистить базу"

    // Export and print (src/shell/TmainExportCommands.cpp)
    void exportItemClick(); // "Экспорт..."
    void printItemClick();  // "Печать..."

    // View (src/shell/TmainViewCommands.cpp)
    // Every item of "Упорядочить" and "Отбор" and the pop-up's filter items
    // run one of these with their row of the sort or filter table.
    void sortClick(SortItem item);
    void N44Click(); // cancel the sort
    void filterClick(FilterItem item);
    void N23Click(); // cancel the filter (F4, showall)
    void popupFilterClick(const PopupFilterInfo& row);
    void t1TitleClick(int column);
    void t1CellClick(int column);
    void t1MouseMove();
    void PopupMenu1Popup();
    void searchClick(); // search, N69
    void finderChange();

    // Records (src/shell/TmainRecordCommands.cpp)
    void addItemClick();    // "Добавить", addcd
    void deleteItemClick(); // "Удалить", delcd
    void editItemClick();   // "Редактировать", editcd, N56
    void giveItemClick();   // "Отдать", givecd, N29
    void returnItemClick(); // "Вернуть", returncd, N53
    void N65Click();        // pop-up "Комментарий"
    void t1DblClick();

    // Preferences (src/shell/TmainPrefsCommands.cpp)
    void N49Click(); // "Настройки", opt
    // The stored fonts and the colour scheme, put on the grid and the status bar
    // by every activation.
    void applyFontsAndColours();
    // "edit" or "comment": what a double-click on the grid runs, and which pop-up
    // item is the default; any other value changes nothing. The activation and
    // the options dialog set it.
    void setDoubleClickAction(const QString& action) override;
    void editColourScheme() override; // the colour scheme editor

    // Information (src/shell/TmainInfoCommands.cpp)
    void N73Click();     // "Справка"
    void Korvel1Click(); // "Сайт Korvel"
    void N45Click();     // "Поиск обновлений"
    void checkForUpdates() override { N45Click(); }
    void N3Click();  // "Горячие клавиши"
    void N28Click(); // "О программе"

signals:
    // Every event of the main data set, after the grid has seen it.
    void mainQueryEvent(korvel::Query::Event event);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void buildMenus();
    void buildSortMenu();
    void buildFilterMenu();
    QAction* popupFilterAction(const PopupFilterInfo& row);
    void buildToolBar();
    void buildGrid();
    void buildStatusBar();
    void buildExportItems(); // "Экспорт..." and "Печать..." above "Выход"
    void connectCommands();
    void setCatalogueCommandsEnabled(bool enabled);
    void onMainQueryEvent(Query::Event event);
    void refreshComment();
    void setWindowedLook(bool windowed);
    void saveColumnWidths();
    void showExitSplash();
    void activationSteps();
    bool activating_ = false;
    void notFoundPath();
    void firstRunPath();

    AppState& state_;
    QSet<QString> reportedLook_; // bad appearance values already told this run
    Connection connection_;
    Query mainQuery_;
    Query secondQuery_;
    Windows* windows_ = nullptr;
    LoanCommands* loanCommands_ = nullptr; // history, statistics, calendar (LoanCommands.cpp)
    ViewSelection selection_;
    StatusPanels* statusRow_ = nullptr;
    std::array<StatusPanel*, 3> panels_{};
    // The text a hint covers in panel 0, put back when the pointer leaves the item.
    QString coveredPanelText_;
    bool hintShown_ = false;
    bool commentBound_ = false;
    bool dblClickEdits_ = true;
    bool firstShowDone_ = false;
    bool closingForExit_ = false;
    int activations_ = 0;
    // The column fractions base.ini holds as far as this window last read or
    // wrote them; a pointer move that finds the same widths writes nothing.
    std::optional<ColumnFractions> storedFractions_;
    // The last few views that ran, by their key; each keeps the table version
    // its rows come from, so only views of the version still current are kept.
    std::vector<std::pair<QString, std::shared_ptr<const ResultSet>>> recentViews_;
};

// The menu item that carries each filter and sort choice.
QAction* filterAction(Tmain& main, FilterItem item);
QAction* sortAction(Tmain& main, SortItem item);

} // namespace korvel
