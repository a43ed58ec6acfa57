// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMainWindow>
#include <QSet>
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "shell/StatusPanels.h"
#include "store/AppearanceSettings.h"
#include "store/CatalogueView.h"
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
class StoreError;
class CatalogueGrid;
class LoanCommands;

// The main window: menus, tool bar, the grid, the status bar, the one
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
    Query& mainQuery() override { return view_.rows(); } // the main data set, shown by the grid
    CatalogueView& catalogueView() override { return view_; }
    Query& secondQuery() { return secondQuery_; } // the overdue reminder and the clear command
    Windows& windows();                           // every window of the program
    void setWindows(Windows* windows) { windows_ = windows; }

    // --- Operations shared by the whole program -------------------------------
    void MM(); // status bar refresh from the settings and AppState
    // After every command: the status bar, the sort mark in the header and the
    // ticks of the menus, all from the catalogue state and the view selection.
    // A dialog's hint in panel 0 ends here; a command's result (showResult)
    // stays until the pointer moves.
    void showState();
    void showResult(const QString& text) override;
    void MenuEnable();  // the catalogue commands on
    void MenuDisable(); // the catalogue commands off
    // Build and run the view query (view layer); a view that takes long shows
    // progressLabel (or a general one) in a progress dialog meanwhile.
    void MenuSel(const QString& progressLabel = {});
    // Shows every disc of the catalogue, the views kept from before
    // forgotten: after the connection reached a catalogue anew.
    void showAllDiscs(const QString& progressLabel);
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

    CatalogueGrid* catalogueGrid() override { return grid; }
    QStatusBar* statusPanels() override { return panelBar; }

    // Runs the double-click command chosen by "On Dbl Click" ("edit" or "comment").
    bool doubleClickEdits() const { return dblClickEdits_; }

    LoanCommands& loanCommands() { return *loanCommands_; }

    // Exit: the F10 item and quitcd (with "Confirm Exit"); the close box never asks.
    void quitCommand();

    // --- Controls ----------------------------------------------------------------
    // Each keeps the design's name as its objectName (tests and accessibility
    // find it by that name); the members say what the control is.
    // Файл
    QMenu* fileMenu = nullptr;
    QAction* createItem = nullptr;  // "Создать"
    QAction* saveAsItem = nullptr;  // "Сохранить как"
    QAction* loadItem = nullptr;    // "Загрузить"
    QAction* nameItem = nullptr;    // "Выбрать имя"
    QAction* clearItem = nullptr;   // "Очистить базу"
    QAction* exportItem = nullptr;  // "Экспорт..."
    QAction* importItem = nullptr;  // "Импорт..."
    QAction* printItem = nullptr;   // "Печать..." Ctrl+P
    QAction* restoreItem = nullptr; // "Восстановить..."
    QAction* exitItem = nullptr;    // "Выход" F10
    // Диск
    QMenu* discMenu = nullptr;
    QAction* addItem = nullptr;    // "Добавить" Ctrl+A
    QAction* deleteItem = nullptr; // "Удалить" Ctrl+D
    QAction* editItem = nullptr;   // "Редактировать" Ctrl+E
    QAction* giveItem = nullptr;   // "Отдать" Ctrl+G
    QAction* returnItem = nullptr; // "Вернуть" Ctrl+B
    QAction* undoItem = nullptr;   // "Отменить" Ctrl+Z, after a separator
    // Упорядочить: one item per row of the sort table, then "Отменить".
    QMenu* sortMenu = nullptr;
    std::array<QAction*, SortItemCount> sortActions{};
    QAction* cancelSortItem = nullptr;
    // Отбор: its sub-menus and one item per row of the filter table, then "Отменить" F4.
    QMenu* filterMenu = nullptr;
    std::array<QMenu*, FilterMenuCount> filterSubmenus{};
    std::array<QAction*, FilterItemCount> filterActions{};
    QAction* cancelFilterItem = nullptr;
    // Top-level items
    QAction* searchItem = nullptr;  // "Поиск" F3
    QAction* optionsItem = nullptr; // "Настройки" F2
    // ?
    QMenu* helpMenu = nullptr;
    QAction* helpPageItem = nullptr; // "Справка" F1
    QAction* siteItem = nullptr;     // "Сайт Korvel"
    QAction* updatesItem = nullptr;  // "Поиск обновлений"
    QAction* hotkeysItem = nullptr;  // "Горячие клавиши"
    QAction* aboutItem = nullptr;    // "О программе"

    // Tool bar, left to right.
    QToolBar* toolBar = nullptr;
    QAction* loadButton = nullptr;
    QAction* saveButton = nullptr;
    QAction* addButton = nullptr;
    QAction* deleteButton = nullptr;
    QAction* giveButton = nullptr;
    QAction* returnButton = nullptr;
    QAction* showAllButton = nullptr;
    QAction* editButton = nullptr;
    QAction* searchButton = nullptr;
    QLineEdit* searchField = nullptr;     // quick search by the start of a title
    QAction* searchFieldAction = nullptr; // the tool bar's slot holding it
    QAction* optionsButton = nullptr;
    QAction* exitButton = nullptr;

    // The grid, its pop-up menu and the hidden comment control.
    CatalogueGrid* grid = nullptr;
    QMenu* gridMenu = nullptr;
    QAction* commentPopupItem = nullptr;                         // "Комментарий"
    QAction* editPopupItem = nullptr;                            // "Редактировать"
    QAction* givePopupItem = nullptr;                            // "Отдать диск"
    QAction* returnPopupItem = nullptr;                          // "Вернуть диск"
    std::array<QAction*, PopupFilterCount> popupFilterActions{}; // "Диски ...", "Диски у ..."
    QPlainTextEdit* commentView = nullptr;

    QStatusBar* panelBar = nullptr;

    // A command of its own menu item, built as every item of the window is:
    // caption, hint for panel 0, shortcut, and the handler it runs. An item
    // that needsCatalogue is on only while a catalogue is loaded.
    QAction* addCommand(QMenu* menu, const char* objectName, const QString& text,
                        const QString& hint, const QKeySequence& key, std::function<void()> handler,
                        bool needsCatalogue = true);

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

    // The way back (src/shell/TmainUndoCommands.cpp)
    void undoItemClick();    // "Отменить"
    void restoreItemClick(); // "Восстановить..."

    // Export and print (src/shell/TmainExportCommands.cpp)
    void exportItemClick(); // "Экспорт..."
    void importItemClick(); // "Импорт..."
    void printItemClick();  // "Печать..."

    // View (src/shell/TmainViewCommands.cpp)
    // Every item of "Упорядочить" and "Отбор" and the pop-up's filter items
    // run one of these with their row of the sort or filter table.
    void sortClick(SortItem item);
    void cancelSortClick();
    void filterClick(FilterItem item);
    void cancelFilterClick(); // F4, the show-all button
    void popupFilterClick(PopupFilter filter);
    void gridTitleClick(int column);
    void gridCellClick(int column);
    void gridPointerMove();
    void gridMenuPopup();
    void searchClick(); // the search item and button
    void searchFieldChange();
    // Text typed in the grid: a new search for it in the shown field.
    void gridTyped(const QString& text);

    // Records (src/shell/TmainRecordCommands.cpp)
    void addItemClick();    // "Добавить", its button
    void deleteItemClick(); // "Удалить", its button
    void editItemClick();   // "Редактировать", its button and pop-up item
    void giveItemClick();   // "Отдать", its button and pop-up item
    void returnItemClick(); // "Вернуть", its button and pop-up item
    void commentClick();    // pop-up "Комментарий"
    void gridDoubleClick();

    // Preferences (src/shell/TmainPrefsCommands.cpp)
    void optionsClick(); // "Настройки", its button
    // The stored fonts and the colour scheme, put on the grid and the status bar
    // by every activation.
    void applyFontsAndColours(const AppearanceSettings& look);
    // "edit" or "comment": what a double-click on the grid runs, and which pop-up
    // item is the default; any other value changes nothing. The activation and
    // the options dialog set it.
    void setDoubleClickAction(const QString& action) override;
    void editColourScheme() override; // the colour scheme editor

    // Information (src/shell/TmainInfoCommands.cpp)
    void helpPageClick();            // "Справка"
    void siteClick();                // "Сайт Korvel"
    void updatesClick();             // "Поиск обновлений"
    void checkForUpdates() override; // from the about box, whose hint comes back after it
    void hotkeysClick();             // "Горячие клавиши"
    void aboutClick();               // "О программе"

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
    QString catalogueNote() const; // panel 0 by the catalogue state
    QString currentUser() const;   // the user's name as panel 0 shows it
    void showSelection();          // the ticks and the header mark by the selection
    // The file commands show every disc of the catalogue they open, in file order.
    void forgetSelection();
    void buildMenus();
    void buildSortMenu();
    void buildFilterMenu();
    void buildToolBar();
    void buildGrid();
    void buildStatusBar();
    void buildExportItems(); // "Экспорт..." and "Печать..." above "Выход"
    void buildImportItem();  // "Импорт..." after "Экспорт..."
    void connectCommands();
    void setCatalogueCommandsEnabled(bool enabled);
    void buildUndoItems(); // "Отменить" at the end of "Диск", "Восстановить..." after "Печать..."
    void refreshUndoItem();
    bool catalogueCommandsOn_ = false;
    void onMainQueryEvent(Query::Event event);
    void refreshComment();
    void setWindowedLook(bool windowed);
    void saveColumnWidths();
    void showExitSplash();
    void activationSteps(const AppearanceSettings& look);
    bool activating_ = false;
    void notFoundPath();
    // A catalogue whose files are damaged past reading: says so and goes on without it.
    void unreadableCatalogue(const StoreError& error);
    void firstRunPath();

    AppState& state_;
    QSet<QString> reportedLook_; // bad appearance values already told this run
    Connection connection_;
    CatalogueView view_; // the main data set the grid shows
    Query secondQuery_;
    Windows* windows_ = nullptr;
    LoanCommands* loanCommands_ = nullptr; // history, statistics, calendar (LoanCommands.cpp)
    ViewSelection selection_;
    StatusPanels* statusRow_ = nullptr;
    std::array<StatusPanel*, 3> panels_{};
    // The text a hint covers in panel 0, put back when the pointer leaves the item.
    QString coveredPanelText_;
    bool hintShown_ = false;
    bool resultShown_ = false; // panel 0 holds a command's result
    bool built_ = false;
    bool commentBound_ = false;
    bool dblClickEdits_ = true;
    bool firstShowDone_ = false;
    bool closingForExit_ = false;
    int activations_ = 0;
    // The column fractions base.ini holds as far as this window last read or
    // wrote them; a pointer move that finds the same widths writes nothing.
    std::optional<ColumnFractions> storedFractions_;
    // The commands that need a loaded catalogue, switched on and off together.
    std::vector<QAction*> catalogueCommands_;
};

// The menu item that carries each filter and sort choice.
inline QAction* filterAction(Tmain& main, FilterItem item)
{
    return main.filterActions[static_cast<std::size_t>(item)];
}
inline QAction* sortAction(Tmain& main, SortItem item)
{
    return main.sortActions[static_cast<std::size_t>(item)];
}
inline QAction* popupFilterAction(Tmain& main, PopupFilter filter)
{
    return main.popupFilterActions[static_cast<std::size_t>(filter)];
}

} // namespace korvel
