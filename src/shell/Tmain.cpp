// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/Tmain.h"

#include <QAction>
#include <QCloseEvent>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

#include "shell/LoanCommands.h"
#include "shell/Texit_prog.h"
#include "shell/ToolIcons.h"
#include "shell/Tstart.h"
#include "shell/Windows.h"
#include "store/AppearanceSettings.h"
#include "store/BuildSettings.h"
#include "store/CatalogueFileNames.h"
#include "store/CatalogueFiles.h"
#include "store/CatalogueSchema.h"
#include "store/Clock.h"
#include "store/NumberedErrors.h"
#include "store/Prompter.h"
#include "store/QueryStatement.h"
#include "store/SettingsKeys.h"
#include "store/engine/ShortDate.h"
#include "store/engine/StoreError.h"
#include "ui/MenuLetters.h"
#include "ui/PanelButton.h"
#include "ui/ProgramEnd.h"
#include "view/CatalogueGrid.h"
#include "view/CatalogueModel.h"
#include "view/ColumnLayout.h"
#include "view/LongWork.h"

namespace korvel {

namespace {

// Builds the main window and carries it from its first showing to the exit. The constructor
// creates the menus, tool bar, grid and status row and connects them to their handlers; after a
// command, showState brings the panels, check marks and column titles in line with the current
// state. Events of the main query pass through onMainQueryEvent to the grid, the comment and the
// disc count. The first showing queues FormActivate, which reads the settings and then asks for a
// name, reports a missing catalogue or opens the stored one. Quitting and the close box both end
// in showExitSplash.
const int ClientWidth = 917;
const int ClientHeight = 460;

// The hint becomes the action's status tip, which Tmain::event shows in panel 0 while the pointer
// is on the item. An empty hint arrives there as an empty tip and gives the panel its own text
// back.
QAction* menuItem(QMenu* menu, const char* name, const QString& text, const QString& hint = {},
                  const QKeySequence& key = {})
{
    auto* action = menu->addAction(text);
    action->setObjectName(QString::fromLatin1(name));
    action->setStatusTip(hint);
    if (!key.isEmpty())
        action->setShortcut(key);
    return action;
}

QAction* checkItem(QMenu* menu, const char* name, const QString& text, const QString& hint,
                   const QKeySequence& key = {})
{
    auto* action = menuItem(menu, name, text, hint, key);
    action->setCheckable(true);
    return action;
}

} // namespace

// The order of the building steps matters. The grid, the status row and the actions must exist
// before connectCommands, the observer and the first resize, since these use their pointers
// without a test.
Tmain::Tmain(AppState& state, QWidget* parent)
    : QMainWindow(parent), state_(state), connection_(state.catalogueFiles), view_(connection_),
      secondQuery_(connection_)
{
    setObjectName(QStringLiteral("Tmain"));
    // The day every write records in the table's header comes from the program's clock.
    if (state_.clock)
        connection_.setToday([clock = state_.clock] { return clock->today(); });
    // A damaged catalogue opens with what is sound in it, every change refused.
    connection_.setReadsSoundPartOfDamaged(true);
    setWindowTitle(caption());
    setWindowIcon(toolIcon(QStringLiteral("korvel")));
    // Armed here and set to Done by remindOverdue, so the question about overdue discs comes at
    // most once for this window unless it is armed again.
    state_.ReminderPending = OncePerRun::Pending;

    buildMenus();
    buildExportItems();
    buildImportItem();
    buildToolBar();
    buildGrid();
    loanCommands_ = new LoanCommands(*this);
    buildUndoItems(); // after every other item of "Диск" and "Файл"
    buildStatusBar();
    connectCommands();
    // Every menu and item gets its accelerator once all of them are in place.
    menu_letters::mark(menuBar());
    // The pop-up is not part of the menu bar, so marking the bar does not reach its items.
    menu_letters::mark(gridMenu);

    // Set after the grid, the comment view and the panels are built, because onMainQueryEvent
    // writes to all of them.
    view_.rows().setObserver([this](Query::Event event) { onMainQueryEvent(event); });
    // The view's rows are read on a thread of their own while the window stays painted.
    view_.setLongWorkCall([this](const QString& label, const std::function<void()>& work) {
        LongWork::run(this, caption(), label, work);
    });
    // Without tracking, Qt reports pointer moves only while a button is held, and mouseMoveEvent
    // would miss plain moves over the window.
    setMouseTracking(true);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setWindowedLook(true);

    // Connected after every command's own handler, so it runs once the command is done.
    for (QAction* action : findChildren<QAction*>())
        connect(action, &QAction::triggered, this, [this] { showState(); });
    // From here on addCommand connects showState itself. Set any earlier, the flag would give
    // items added during construction that connection twice, once there and once in the loop
    // above.
    built_ = true;
}

// The observer of the rows holds this, so it is removed while the window is still whole; an event
// sent while the members are being destroyed would otherwise call into it. state_.undo is reached
// through the shared state and may live longer than the window, so its observer goes too.
Tmain::~Tmain()
{
    view_.rows().setObserver({});
    state_.undo->setObserver({});
}

// windows_ must be set before the first call. The first run, the name command and the exit splash
// all depend on it, and the assertion checks it in debug builds only.
Windows& Tmain::windows()
{
    Q_ASSERT(windows_);
    return *windows_;
}

// --- Building the window ---------------------------------------------------------

void Tmain::buildMenus()
{
    QMenuBar* bar = menuBar();

    fileMenu = bar->addMenu(QStringLiteral("Файл"));
    createItem = menuItem(fileMenu, "createItem", QStringLiteral("Создать"),
                          QStringLiteral("Создать базу данных *.dbf"));
    saveAsItem = menuItem(fileMenu, "saveAsItem", QStringLiteral("Сохранить как"),
                          QStringLiteral("Сохранить текущую базу данных в другой файл *.dbf"));
    loadItem = menuItem(fileMenu, "loadItem", QStringLiteral("Загрузить"),
                        QStringLiteral("Загрузить базу данных *.dbf"));
    fileMenu->addSeparator();
    nameItem = menuItem(fileMenu, "nameItem", QStringLiteral("Выбрать имя"),
                        QStringLiteral("Выбрать имя текущего пользователя. Имя пользователя "
                                       "необходимо для идентификации владельца..."));
    fileMenu->addSeparator();
    clearItem = menuItem(fileMenu, "clearItem", QStringLiteral("Очистить базу"),
                         QStringLiteral("Стереть всю информацию из базы данных"));
    fileMenu->addSeparator();
    exitItem = menuItem(fileMenu, "exitItem", QStringLiteral("Выход"),
                        QStringLiteral("Выйти из программы"), QKeySequence(Qt::Key_F10));

    discMenu = bar->addMenu(QStringLiteral("Диск"));
    addItem = menuItem(discMenu, "addItem", QStringLiteral("Добавить"),
                       QStringLiteral("Добавить диск"), QKeySequence(Qt::CTRL | Qt::Key_A));
    deleteItem = menuItem(discMenu, "deleteItem", QStringLiteral("Удалить"),
                          QStringLiteral("Удалить диск"), QKeySequence(Qt::CTRL | Qt::Key_D));
    editItem = menuItem(discMenu, "editItem", QStringLiteral("Редактировать"),
                        QStringLiteral("Редактировать запись"), QKeySequence(Qt::CTRL | Qt::Key_E));
    giveItem = menuItem(discMenu, "giveItem", QStringLiteral("Отдать"),
                        QStringLiteral("Отдать диск"), QKeySequence(Qt::CTRL | Qt::Key_G));
    returnItem = menuItem(discMenu, "returnItem", QStringLiteral("Вернуть"),
                          QStringLiteral("Вернуть диск"), QKeySequence(Qt::CTRL | Qt::Key_B));

    buildSortMenu();
    buildFilterMenu();

    // Search and options are plain actions on the bar, not menus, so a click on them triggers the
    // command at once.
    searchItem = bar->addAction(QStringLiteral("Поиск"));
    searchItem->setObjectName(QStringLiteral("N69"));
    searchItem->setShortcut(QKeySequence(Qt::Key_F3));
    optionsItem = bar->addAction(QStringLiteral("Настройки"));
    optionsItem->setObjectName(QStringLiteral("N49"));
    optionsItem->setShortcut(QKeySequence(Qt::Key_F2));
    // Shortcuts of top-level menu-bar items work only when the window holds the actions too.
    addAction(searchItem);
    addAction(optionsItem);

    helpMenu = bar->addMenu(QStringLiteral("?"));
    // Only the host part of the address goes into the hints, without scheme or path.
    const QString host = QUrl(build::siteAddress()).host();
    helpPageItem = menuItem(helpMenu, "N73", QStringLiteral("Справка"),
                            QStringLiteral("Открыть страницу [ПОМОЩЬ] с сайта ") + host,
                            QKeySequence(Qt::Key_F1));
    siteItem = menuItem(helpMenu, "Korvel1", QStringLiteral("Сайт Korvel"),
                        QStringLiteral("Открыть сайт программы Korvel - ") + host);
    updatesItem = menuItem(helpMenu, "N45", QStringLiteral("Поиск обновлений"),
                           QStringLiteral("Поиск новой версии Korvel в интернете"));
    hotkeysItem = menuItem(helpMenu, "N3", QStringLiteral("Горячие клавиши"),
                           QStringLiteral("Просмотр Горячих Клавиш"));
    helpMenu->addSeparator();
    aboutItem = menuItem(helpMenu, "N28", QStringLiteral("О программе"),
                         QStringLiteral("Информация о программе"));
}

// The enum value of an item is its index in sortActions, while the order of the table sets the
// order in the menu. Each slot needs a row in sortItems(), because setCatalogueCommandsEnabled
// goes through the whole array and uses every pointer in it.
void Tmain::buildSortMenu()
{
    sortMenu = menuBar()->addMenu(QStringLiteral("Упорядочить"));
    sortMenu->setObjectName(QStringLiteral("N20"));
    for (const SortItemInfo& row : sortItems())
        sortActions[static_cast<std::size_t>(row.item)] =
            checkItem(sortMenu, row.designerName, row.caption, row.hint);
    sortMenu->addSeparator();
    cancelSortItem = menuItem(sortMenu, "N44", QStringLiteral("Отменить"), cancelSortHint());
}

void Tmain::buildFilterMenu()
{
    filterMenu = menuBar()->addMenu(QStringLiteral("Отбор"));
    filterMenu->setObjectName(QStringLiteral("N5"));
    // The submenus come first, since the items below look theirs up by number in filterSubmenus;
    // an item whose submenu has no row in filterMenus() would find no menu there.
    for (const FilterMenuInfo& row : filterMenus()) {
        QMenu* menu = filterMenu->addMenu(row.caption);
        menu->setObjectName(QString::fromLatin1(row.designerName));
        filterSubmenus[static_cast<std::size_t>(row.menu)] = menu;
    }
    for (const FilterItemInfo& row : filterItems()) {
        QMenu* menu = filterSubmenus[static_cast<std::size_t>(row.menu)];
        if (row.separatorBefore)
            menu->addSeparator();
        // A row whose shortcut is zero gets an empty key sequence, for which menuItem sets no
        // shortcut. The items are checkable, but which one is checked is decided in showSelection.
        filterActions[static_cast<std::size_t>(row.item)] =
            checkItem(menu, row.designerName, row.caption, row.hint,
                      row.shortcut ? QKeySequence(row.shortcut) : QKeySequence());
    }
    filterMenu->addSeparator();
    cancelFilterItem = menuItem(filterMenu, "N23", QStringLiteral("Отменить"), cancelFilterHint(),
                                QKeySequence(Qt::Key_F4));
}

// Adds an item that runs a handler given as a function, for commands that have no member of their
// own in connectCommands. Qt calls slots in the order they were connected, so handler runs before
// showState and the panels show the state the command left.
QAction* Tmain::addCommand(QMenu* menu, const char* objectName, const QString& text,
                           const QString& hint, const QKeySequence& key,
                           std::function<void()> handler, bool needsCatalogue)
{
    QAction* action = menuItem(menu, objectName, text, hint, key);
    connect(action, &QAction::triggered, this, [handler = std::move(handler)] { handler(); });
    if (built_) // the window's own items got theirs when it was built
        connect(action, &QAction::triggered, this, [this] { showState(); });
    // The action is kept so that setCatalogueCommandsEnabled can switch it with the others. Its
    // first state comes from loaded(), because a command may be added when a catalogue is already
    // open, and then no later switch would turn it on.
    if (needsCatalogue) {
        catalogueCommands_.push_back(action);
        action->setEnabled(state_.loaded());
    }
    return action;
}

void Tmain::buildToolBar()
{
    // The title names the bar for screen readers; the design's name stays its objectName.
    toolBar = addToolBar(QStringLiteral("Панель инструментов"));
    toolBar->setObjectName(QStringLiteral("ToolBar1"));
    toolBar->setMovable(false);
    toolBar->setFloatable(false);
    toolBar->setFixedHeight(24);
    toolBar->setIconSize(QSize(16, 16));
    toolBar->setContextMenuPolicy(Qt::PreventContextMenu);

    // One name serves as icon name and object name of the action, and with "Button" added as the
    // name of its widget: "load" gives an action "load" and a widget "loadButton". The hint is
    // both the tooltip and the status tip, so it also appears in panel 0.
    auto button = [this](const char* name, const QString& hint) {
        auto* action = toolBar->addAction(toolIcon(QString::fromLatin1(name)), hint);
        action->setObjectName(QString::fromLatin1(name));
        action->setToolTip(hint);
        action->setStatusTip(hint);
        if (QWidget* widget = toolBar->widgetForAction(action)) {
            widget->setObjectName(QString::fromLatin1(name) + QStringLiteral("Button"));
            widget->setFixedWidth(50);
        }
        return action;
    };
    loadButton = button("load", QStringLiteral("Открыть базу"));
    saveButton = button("save", QStringLiteral("Сохранить базу как"));
    toolBar->addSeparator();
    addButton = button("addcd", QStringLiteral("Добавить диск"));
    deleteButton = button("delcd", QStringLiteral("Удалить диск"));
    toolBar->addSeparator();
    giveButton = button("givecd", QStringLiteral("Отдать диск"));
    returnButton = button("returncd", QStringLiteral("Вернуть диск"));
    toolBar->addSeparator();
    showAllButton = button("showall", showAllHint());
    toolBar->addSeparator();
    editButton = button("editcd", QStringLiteral("Редактировать запись"));
    toolBar->addSeparator();
    searchButton = button("search", QStringLiteral("Поиск записей в базе данных [F3]"));
    searchField = new QLineEdit(toolBar);
    // One pixel that never takes the focus is nothing a reader should offer
    // (set first: a reader may ask for the field as soon as it exists).
    searchField->setProperty("korvelUnseen", true);
    searchField->setObjectName(QStringLiteral("finder"));
    // A width of 1 is also the mark of the hidden state: the Escape handler in connectCommands
    // compares the width with 1, so another hidden width must be changed there as well.
    searchField->setFixedSize(1, 22);
    searchField->setFrame(false);   // hidden, nothing of it shows
    searchField->setMaxLength(100); // no title is longer
    // Hidden, it takes no keys: the grid, not an invisible field, has the focus.
    searchField->setFocusPolicy(Qt::NoFocus);
    // Hidden at design: one pixel of the face colour.
    {
        QPalette colours = searchField->palette();
        colours.setColor(QPalette::Base, chrome::faceColor());
        searchField->setPalette(colours);
    }
    searchField->setAccessibleName(QStringLiteral("Поиск записей в базе данных"));
    searchFieldAction = toolBar->addWidget(searchField);
    toolBar->addSeparator();
    optionsButton = button("opt", QStringLiteral("Настройки [F2]"));
    toolBar->addSeparator();
    exitButton = button("quitcd", QStringLiteral("Выход"));
}

void Tmain::buildGrid()
{
    grid = new CatalogueGrid(view_.rows(), state_, this);
    grid->setObjectName(QStringLiteral("t1"));
    grid->setAccessibleName(QStringLiteral("Каталог дисков"));
    // With this policy Qt emits customContextMenuRequested instead of opening a menu;
    // connectCommands answers that signal with gridMenu.
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    setCentralWidget(grid);

    gridMenu = new QMenu(this);
    gridMenu->setObjectName(QStringLiteral("PopupMenu1"));
    commentPopupItem = menuItem(gridMenu, "N65", QStringLiteral("Комментарий"),
                                QStringLiteral("Просмотр комментария к выбранной записи"));
    gridMenu->addSeparator();
    editPopupItem = menuItem(gridMenu, "N56", QStringLiteral("Редактировать"),
                             QStringLiteral("Редактировать запись"));
    gridMenu->addSeparator();
    givePopupItem = menuItem(gridMenu, "N29", QStringLiteral("Отдать диск"),
                             QStringLiteral("Отдать диск на временное пользование"));
    returnPopupItem = menuItem(gridMenu, "N53", QStringLiteral("Вернуть диск"),
                               QStringLiteral("Вернуть диск владельцу"));
    gridMenu->addSeparator();
    for (const PopupFilterInfo& row : popupFilters())
        popupFilterActions[static_cast<std::size_t>(row.filter)] =
            menuItem(gridMenu, row.designerName, row.caption, row.hint);

    // The pop-up is a window of its own, where the hints of its items stop;
    // they are passed on to panel 0 like those of the main menu.
    gridMenu->installEventFilter(this);

    // The view starts hidden, yet refreshComment keeps its text up to date all the same, so
    // commentText can be read at any time.
    commentView = new QPlainTextEdit(this);
    commentView->setObjectName(QStringLiteral("DBMemo1"));
    commentView->setReadOnly(true);
    commentView->hide();
}

void Tmain::buildStatusBar()
{
    panelBar = statusBar();
    panelBar->setObjectName(QStringLiteral("bar1"));
    panelBar->setSizeGripEnabled(false);
    statusRow_ = new StatusPanels(panelBar);
    statusRow_->setDesignHeight(19);
    // These widths hold until the first ColResize, which replaces them with widths worked out from
    // the bar's real width.
    statusRow_->setDesignWidths(550, 200);
    for (int i = 0; i < 3; ++i)
        panels_[i] = statusRow_->panel(i);
}

// The menu item, tool button and pop-up item of one command share one handler, so all three behave
// alike. Everything connected here runs ahead of showState, which the constructor connects to the
// same actions afterwards.
void Tmain::connectCommands()
{
    // The lambda takes no argument, so the checked flag that triggered carries is dropped and the
    // handlers can be plain members without parameters.
    auto on = [this](QAction* action, void (Tmain::*handler)()) {
        connect(action, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    };
    on(createItem, &Tmain::createItemClick);
    on(loadItem, &Tmain::loadItemClick);
    on(loadButton, &Tmain::loadItemClick);
    on(saveAsItem, &Tmain::saveAsItemClick);
    on(saveButton, &Tmain::saveAsItemClick);
    on(nameItem, &Tmain::nameItemClick);
    on(clearItem, &Tmain::clearItemClick);
    on(exitItem, &Tmain::exitItemClick);
    on(exitButton, &Tmain::exitItemClick);

    on(addItem, &Tmain::addItemClick);
    on(addButton, &Tmain::addItemClick);
    on(deleteItem, &Tmain::deleteItemClick);
    on(deleteButton, &Tmain::deleteItemClick);
    on(editItem, &Tmain::editItemClick);
    on(editButton, &Tmain::editItemClick);
    on(editPopupItem, &Tmain::editItemClick);
    on(giveItem, &Tmain::giveItemClick);
    on(giveButton, &Tmain::giveItemClick);
    on(givePopupItem, &Tmain::giveItemClick);
    on(returnItem, &Tmain::returnItemClick);
    on(returnButton, &Tmain::returnItemClick);
    on(returnPopupItem, &Tmain::returnItemClick);
    on(commentPopupItem, &Tmain::commentClick);

    for (const SortItemInfo& row : sortItems())
        connect(sortAction(*this, row.item), &QAction::triggered, this,
                [this, item = row.item] { sortClick(item); });
    on(cancelSortItem, &Tmain::cancelSortClick);
    for (const FilterItemInfo& row : filterItems())
        connect(filterAction(*this, row.item), &QAction::triggered, this,
                [this, item = row.item] { filterClick(item); });
    on(cancelFilterItem, &Tmain::cancelFilterClick);
    on(showAllButton, &Tmain::cancelFilterClick);
    for (const PopupFilterInfo& row : popupFilters())
        connect(popupFilterActions[static_cast<std::size_t>(row.filter)], &QAction::triggered, this,
                [this, filter = row.filter] { popupFilterClick(filter); });
    on(searchItem, &Tmain::searchClick);
    on(searchButton, &Tmain::searchClick);
    connect(searchField, &QLineEdit::textChanged, this, [this] { searchFieldChange(); });

    on(optionsItem, &Tmain::optionsClick);
    on(optionsButton, &Tmain::optionsClick);
    on(helpPageItem, &Tmain::helpPageClick);
    on(siteItem, &Tmain::siteClick);
    on(updatesItem, &Tmain::updatesClick);
    on(hotkeysItem, &Tmain::hotkeysClick);
    on(aboutItem, &Tmain::aboutClick);

    // The grid's signals do not come from actions, so the constructor's loop does not cover them.
    // A title click and a double click can change what is shown, hence the explicit showState
    // after each; cell clicks and pointer moves go without it.
    connect(grid, &CatalogueGrid::titleClicked, this, [this](int column) {
        gridTitleClick(column);
        showState();
    });
    connect(grid, &CatalogueGrid::cellClicked, this, [this](int column) { gridCellClick(column); });
    connect(grid, &CatalogueGrid::pointerMoved, this, [this] { gridPointerMove(); });
    connect(grid, &CatalogueGrid::doubleClicked, this, [this] {
        gridDoubleClick();
        showState();
    });
    connect(grid, &CatalogueGrid::typed, this, [this](const QString& text) { gridTyped(text); });
    // Escape in the shown field hides it, as the second F3 does.
    auto* hideSearch = new QShortcut(QKeySequence(Qt::Key_Escape), searchField, nullptr, nullptr,
                                     Qt::WidgetShortcut);
    connect(hideSearch, &QShortcut::activated, this, [this] {
        if (searchField->width() != 1)
            searchClick();
    });
    connect(grid, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        gridMenuPopup();
        // For a scroll area such as the grid the signal's position is relative to the viewport, so
        // the viewport has to map it. Mapped by the grid itself, the menu would open too high by
        // the height of the column titles.
        gridMenu->popup(grid->viewport()->mapToGlobal(pos));
    });
    // Shift+F10 opens the pop-up menu as the Menu key does, at the current row.
    auto* menuKey = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10), grid, nullptr, nullptr,
                                  Qt::WidgetWithChildrenShortcut);
    connect(menuKey, &QShortcut::activated, this, [this] {
        // visualRect answers in viewport coordinates, the same as a right click gives, so the
        // emitted signal takes the usual path. With no current cell the rectangle is invalid and
        // the menu opens at the viewport's top left corner.
        const QRect cell = grid->visualRect(grid->currentIndex());
        emit grid->customContextMenuRequested(cell.isValid() ? cell.center() : QPoint(0, 0));
    });
}

// --- Status bar ------------------------------------------------------------------

QString Tmain::panelText(int panel) const
{
    if (panel < 0 || panel > 2)
        return {};
    return panels_[panel]->text();
}

// Text for panel 0 ends both a shown hint and a kept result, while panels 1 and 2 leave the two
// flags alone. A number outside 0 to 2 is ignored.
void Tmain::setPanelText(int panel, const QString& text)
{
    if (panel < 0 || panel > 2)
        return;
    if (panel == 0) {
        hintShown_ = false; // a command's text wins over a hint that is still shown
        resultShown_ = false;
    }
    panels_[panel]->setText(text);
}

// Rewrites the panels from the current state. With no catalogue name, panel 2 is left as it is.
// Writing panel 0 also drops a hint that is still shown, as any setPanelText for that panel does.
void Tmain::MM()
{
    if (!state_.BaseFile.isEmpty())
        setPanelText(2, QStringLiteral("Количество дисков: ") +
                            QString::number(view_.rows().rowCount()));
    // A command's result stays in panel 0 until the pointer moves.
    if (!resultShown_)
        setPanelText(0, catalogueNote());
    setPanelText(1, filterCaption(selection_));
}

// The name is read from the settings at each call and not kept here, so a name just changed
// appears with the next refresh.
QString Tmain::currentUser() const
{
    return state_.settings().readText(settings::Owner, settings::OwnerAtStart);
}

QString Tmain::catalogueNote() const
{
    // The switch has no default, so a compiler can warn when a state is added without a text; the
    // empty string after it serves values outside the enum.
    switch (state_.catalogue) {
    case CatalogueState::Open:
        return QStringLiteral("Загружена база данных: ") + state_.BaseDir + state_.BaseFile +
               QStringLiteral("   Текущий пользователь: ") + currentUser();
    case CatalogueState::NoneLoaded:
        return QStringLiteral("База данных не загружена. Используйте меню \"Файл\" для "
                              "создания или загрузки базы данных");
    case CatalogueState::NotFound:
        return QStringLiteral("База данных не найдена! Используйте меню \"Файл\" чтобы "
                              "создать или загрузить базу данных");
    }
    return {};
}

void Tmain::showResult(const QString& text)
{
    setPanelText(0, text);
    // Set after setPanelText, which clears the flag for panel 0. In the other order the MM that
    // follows the command would replace the result with the catalogue note at once.
    resultShown_ = true;
}

void Tmain::showState()
{
    // The exit command's action also arrives here when its handler returns; with the program ended
    // there is nothing left to refresh.
    if (state_.ender && state_.ender->ended())
        return;
    MM();
    showSelection();
}

// Qt flips a checkable action by itself when it is clicked, so the marks are set again here from
// selection_, which leaves at most one filter and one sort item checked. setChecked does not emit
// triggered, so no command runs again.
void Tmain::showSelection()
{
    for (const auto& info : filterItems())
        filterAction(*this, info.item)->setChecked(selection_.filter == info.item);
    for (const auto& info : sortItems())
        sortAction(*this, info.item)->setChecked(selection_.sort == info.item);
    // All columns start with their plain title, and the sorted one then takes its marked title. A
    // column that lost the sorting gets its plain title back this way without special care.
    std::array<QString, schema::GridColumnCount> titles = plainTitles();
    if (selection_.sort)
        titles[static_cast<std::size_t>(sortInfo(*selection_.sort).column)] =
            sortInfo(*selection_.sort).markedTitle;
    CatalogueModel& model = *grid->catalogue();
    // setTitles takes the whole set, so the first difference settles the matter; when nothing
    // differs, the model is not touched.
    for (int column = 0; column < schema::GridColumnCount; ++column) {
        if (model.title(column) != titles[static_cast<std::size_t>(column)]) {
            model.setTitles(titles);
            break;
        }
    }
}

// Clears the marks, not the rows: nothing is read again here, so a caller that wants all discs
// back has to show them itself.
void Tmain::forgetSelection()
{
    selection_ = ViewSelection{};
    showSelection();
}

bool Tmain::event(QEvent* event)
{
    if (event->type() == QEvent::StatusTip) {
        // Panel 0 shows the hint of the item under the pointer and gets its own
        // text back when the pointer leaves the item.
        const QString tip = static_cast<QStatusTipEvent*>(event)->tip();
        // The covered text is saved only when no hint is up. Moving straight from item A to item B
        // brings the tip of B while that of A is shown; saving again would keep the hint of A as
        // the panel's own text.
        if (!tip.isEmpty()) {
            if (!hintShown_)
                coveredPanelText_ = panels_[0]->text();
            // Written to the panel directly, since setPanelText would clear hintShown_ and the
            // kept result. If a command writes panel 0 meanwhile, hintShown_ becomes false, and
            // the empty tip that follows leaves the command's text in place.
            panels_[0]->setText(tip);
            hintShown_ = true;
        } else if (hintShown_) {
            panels_[0]->setText(coveredPanelText_);
            hintShown_ = false;
        }
        // Passed on, the event would make QMainWindow show the tip as a status bar message over
        // the panels.
        return true;
    }
    return QMainWindow::event(event);
}

bool Tmain::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == gridMenu && event->type() == QEvent::StatusTip)
        return Tmain::event(event);
    return QMainWindow::eventFilter(watched, event);
}

// --- Command states --------------------------------------------------------------

void Tmain::setCatalogueCommandsEnabled(bool enabled)
{
    // Create, load, exit and the help items are left out on purpose of use: they must work with no
    // catalogue open. A new command that needs a catalogue belongs in this list, or is made by
    // addCommand with needsCatalogue, or it stays enabled when nothing is loaded.
    for (QAction* action :
         {saveAsItem,      nameItem,    clearItem,        addItem,        deleteItem,
          editItem,        giveItem,    returnItem,       cancelSortItem, cancelFilterItem,
          searchItem,      optionsItem, commentPopupItem, editPopupItem,  givePopupItem,
          returnPopupItem, saveButton,  addButton,        deleteButton,   giveButton,
          returnButton,    editButton,  searchButton,     showAllButton,  optionsButton,
          exportItem,      importItem,  printItem})
        action->setEnabled(enabled);
    for (QAction* action : sortActions)
        action->setEnabled(enabled);
    for (QAction* action : filterActions)
        action->setEnabled(enabled);
    for (QAction* action : popupFilterActions)
        action->setEnabled(enabled);
    for (QAction* action : catalogueCommands_)
        action->setEnabled(enabled);
    loanCommands_->setEnabled(enabled);
    restoreItem->setEnabled(enabled);
    catalogueCommandsOn_ = enabled;
    refreshUndoItem();
}

void Tmain::MenuEnable()
{
    // Steps back belong to the catalogue they were made on.
    state_.undo->setCatalogue(state_.BaseDir + state_.BaseFile);
    setCatalogueCommandsEnabled(true);
    loanCommands_->catalogueOpened();
}

void Tmain::MenuDisable()
{
    setCatalogueCommandsEnabled(false);
}

// --- The main data set and the comment -------------------------------------------

void Tmain::onMainQueryEvent(Query::Event event)
{
    // The model hears of the event before the grid, so the grid asks a model that already knows
    // the new state. Outside listeners follow once both are done.
    grid->catalogue()->queryEvent(event);
    grid->queryEvent(event);
    emit mainQueryEvent(event);
    refreshComment();
    // A close does not refresh the panels. firstRunPath closes the rows before it sets the new
    // catalogue state, so a refresh here would show the old note; it and notFoundPath call MM
    // themselves at the end.
    if (event != Query::Event::Closed)
        MM();
}

void Tmain::showAllDiscs(const QString& progressLabel)
{
    view_.forgetKeptViews();
    // The file name stands in the statement as the table's name, without quotes, so a blank would
    // split it. ActivationSequence sends names with a blank to notFoundPath before this point.
    view_.show({{QStringLiteral("select * from ") + state_.BaseFile}, std::nullopt}, progressLabel);
}

// The comment is that of the current row. It is empty while unbound, with closed rows, past the
// last row, or when the statement's result has no comment column; the column test comes last
// because it needs open rows.
void Tmain::refreshComment()
{
    QString text;
    const Query& rows = view_.rows();
    if (commentBound_ && rows.isOpen() && !rows.eof() &&
        rows.columnIndex(schema::fieldName(schema::Field::Comm)) >= 0)
        text = rows.field(schema::fieldName(schema::Field::Comm));
    // setPlainText moves the cursor and the view back to the start, so an unchanged text is left
    // alone and a reader keeps the place in it.
    if (commentView->toPlainText() != text)
        commentView->setPlainText(text);
}

QString Tmain::commentText() const
{
    return commentView->toPlainText();
}

// Unbinding empties the view at once, and binding fills it from the current row without waiting
// for the next query event.
void Tmain::bindComment(bool bound)
{
    commentBound_ = bound;
    refreshComment();
}

// --- Sizes -----------------------------------------------------------------------

void Tmain::setWindowedLook(bool windowed)
{
    // The design size when the window opens, and no fixed size: a window whose
    // smallest and largest sizes are equal loses its maximize button under a
    // window manager.
    if (windowed) {
        // The size is set only before the window is visible, so a later activation does not undo a
        // size the user chose. ClientHeight excludes the menu bar: a bar 22 pixels high makes the
        // window 482 high.
        if (!isVisible())
            resize(ClientWidth, menuBar()->sizeHint().height() + ClientHeight);
        // Only the maximized bit is changed here and below; other state bits, such as minimized,
        // stay as they are.
        setWindowState(windowState() & ~Qt::WindowMaximized);
    } else {
        setWindowState(windowState() | Qt::WindowMaximized);
    }
}

void Tmain::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    ColResize();
}

// The columns' shares of the width are read from the settings and turned into pixels for the
// grid's present width, so the columns follow the window. The widths of panels 0 and 1 follow the
// bar in the same way, and StatusPanels then applies its own limits to them.
void Tmain::ColResize()
{
    state_.ColumnWidths = readColumnFractions(state_.settings());
    storedFractions_ = state_.ColumnWidths;
    const int barWidth = panelBar->width();
    statusRow_->setDesignWidths(statusPanel0Width(barWidth), statusPanel1Width(barWidth));
    grid->setColumnWidths(columnWidthsFor(grid->width(), state_.ColumnWidths));
}

// Moves over the grid arrive through its pointerMoved signal; this covers moves that reach the
// window itself, and both end in gridPointerMove.
void Tmain::mouseMoveEvent(QMouseEvent* event)
{
    QMainWindow::mouseMoveEvent(event);
    gridPointerMove();
}

// --- Activation ------------------------------------------------------------------

void Tmain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Later showings neither move the window nor start another activation.
    if (firstShowDone_)
        return;
    firstShowDone_ = true;
    if (QScreen* screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        // A scaled or small screen: the window shrinks to the free area, frame included.
        const QSize frame = frameGeometry().size() - size();
        // What the title bar and borders take is subtracted first. With an area of 800 by 600 and
        // a frame of 8 by 31, room is 792 by 569, so a window of 917 by 482 becomes 792 by 482:
        // boundedTo takes the smaller value of each side.
        const QSize room = area.size() - frame;
        if (!isMaximized() && (width() > room.width() || height() > room.height()))
            resize(size().boundedTo(room));
        // pos() is the corner of the frame, so adding the distance between the two centres centres
        // the window with its frame. With the frame's centre at 500, 400, the area's at 960, 540
        // and pos() at 100, 100, the window moves to 560, 240.
        move(area.center() - frameGeometry().center() + pos());
    }
    // The first showing is the first activation. It runs from the event loop, so
    // the window is on screen behind the messages the activation may show.
    QMetaObject::invokeMethod(this, &Tmain::FormActivate, Qt::QueuedConnection);
}

void Tmain::FormActivate()
{
    // A file handed from outside waits for the whole activation: the first
    // run's name question ends in an event loop of its own, and what the
    // activation does after it must not undo a catalogue opened meanwhile.
    activating_ = true;
    ActivationSequence();
    activating_ = false;
}

// Takes one of three ways: no settings file means a first run, an unusable stored name leads to
// notFoundPath, and anything else goes on to activationSteps. The global state is filled in as it
// goes, so the two early ways find the program folder already set.
void Tmain::ActivationSequence()
{
    ++activations_;
    // The slash is part of the folder, as it is for BaseDir, and a folder set earlier is kept.
    if (state_.ProgramDir.isEmpty())
        state_.ProgramDir = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    SettingsFile settings = state_.settings();
    if (!settings.exists()) {
        firstRunPath();
        return;
    }
    // Folder and file name are joined below without a separator, so the stored folder has to end
    // with one: "/data/" and "discs.dbf" give "/data/discs.dbf".
    state_.BaseDir = settings.read(settings::BaseDir);
    state_.BaseFile = settings.read(settings::BaseFile);

    // The empty name needs a test of its own: the joined path would then be the folder alone, and
    // QFile::exists answers true for a folder.
    if (state_.BaseDir == settings::NotLoadedDir || state_.BaseFile.isEmpty() ||
        !QFile::exists(state_.BaseDir + state_.BaseFile) ||
        catalogue_names::hasBlank(state_.BaseFile)) {
        notFoundPath();
        return;
    }
    try {
        activationSteps(readAppearance(settings));
    } catch (const StoreError& error) {
        // Damage never makes the catalogue forgotten: what is sound in it
        // opens read-only, and files with nothing sound are named as damaged.
        if (error.kind() == StoreError::Kind::Damaged) {
            unreadableCatalogue(error);
            return;
        }
        // The stored catalogue failed to open: forget it, so the next start does
        // not fail on it again, offer the report and end.
        catalogue_files::forget(state_.settings());
        numbered_errors::show(3204, *state_.prompter, *state_.urls);
        state_.ender->end(1);
    }
}

// Opens the stored catalogue step by step. A StoreError from any step leaves the method at that
// point and is handled in ActivationSequence, so the order decides what has already changed by
// then.
void Tmain::activationSteps(const AppearanceSettings& look)
{
    setWindowedLook(look.windowMode == QLatin1String("windowed"));

    setDoubleClickAction(look.dblClickAction);
    applyFontsAndColours(look);
    // Set before the rows are read, because the query's events call MM, and its note in panel 0
    // depends on this state.
    state_.catalogue = CatalogueState::Open;

    // The folder is changed while nothing is connected, so the connection does not hold files of
    // one folder while its path names another.
    connection_.disconnect();
    connection_.setFolder(state_.BaseDir);
    connection_.connect();

    if (state_.UpgradePending == OncePerRun::Pending) {
        // Marked done before the call, so an upgrade that throws is not tried again by a later
        // activation in the same run.
        state_.UpgradePending = OncePerRun::Done;
        BaseUpgrade();
    }

    showAllDiscs(QStringLiteral("Загрузка базы данных..."));

    // Reached only when the rows were read without a StoreError; after a failure the commands are
    // not enabled here.
    MenuEnable();
    MenuSel();

    // A catalogue named on the command line opens next; the reminder waits for it.
    if (state_.StartFile.isEmpty())
        remindOverdue();
}

// Looks for overdue discs once a catalogue is open and offers to filter by them. If the setting is
// off, or no catalogue is loaded or open, the reminder stays pending, so a later call can still
// ask.
void Tmain::remindOverdue()
{
    if (state_.ReminderPending == OncePerRun::Pending &&
        state_.settings().read(settings::RememberOnDateOff) && state_.loaded() &&
        mainQuery().isOpen()) {
        state_.ReminderPending = OncePerRun::Done;
        state_.TodayText = ShortDate::toText(state_.clock->today());
        // The comparison is strict, so a disc due today does not count: on the 10th, a date of the
        // 9th is overdue and the 10th is not. secondQuery_ is used so that the rows in the grid
        // stay as they are when the answer is no.
        openStatement(secondQuery_,
                      {QStringLiteral("select * from ") + state_.BaseFile +
                       QStringLiteral(" where dat2<:dt")},
                      {{QStringLiteral("dt"), state_.TodayText}});
        const bool overdue = secondQuery_.rowCount() > 0;
        // Closed before the question, since the message waits for the user and only the yes or no
        // of the result is still needed.
        secondQuery_.close();
        if (overdue &&
            state_.prompter->message(
                QStringLiteral("Напоминание"),
                QStringLiteral("Внимание! В базе данных обнаружены не возвращенные вовремя "
                               "диски!\rПоказать список этих дисков?"),
                MessageIcon::Question, MessageButtons::YesNo) == Answer::Yes)
            filterClick(FilterItem::Overdue);
    }
}

// Leaves the window usable without a catalogue: the rows are closed and the commands that need
// them are off, while create and load still work. If even closing fails, the program ends with
// code 1.
void Tmain::notFoundPath()
{
    state_.catalogue = CatalogueState::NotFound;
    // A catalogue named on the command line is about to open: no detour
    // through the message that none is loaded.
    if (state_.StartFile.isEmpty())
        numbered_errors::show(3215, *state_.prompter, *state_.urls);
    try {
        view_.close();
        connection_.disconnect();
        MenuDisable();
    } catch (const StoreError&) {
        numbered_errors::show(3203, *state_.prompter, *state_.urls);
        state_.ender->end(1);
        return;
    }
    MM(); // the notice that the catalogue was not found
}

// Greets the user, asks for a name and leaves the window with no catalogue loaded. Panel 0
// explains why the name is needed while the question is open; the MM at the end replaces that
// text.
void Tmain::firstRunPath()
{
    state_.prompter->message(
        QStringLiteral("Подсказка"),
        QStringLiteral("Файл конфигурации не найден...\rПохоже, что это первый запуск "
                       "программы.\rДля создания и загрузки базы данных используйте меню "
                       "\"Файл\".\rНа строке состояния (внизу) будут отображаться краткие "
                       "подсказки."),
        MessageIcon::Information, MessageButtons::Ok);
    setPanelText(0, QStringLiteral("Ваше имя необходимо для того, чтобы программа могла "
                                   "определять хозяина и показывать \"свои диски\""));
    windows().start->exec();
    // exec runs an event loop of its own, in which the program may have been ended; then nothing
    // more is to be closed or shown.
    if (state_.ender->ended())
        return;
    try {
        connection_.disconnect();
        view_.close();
        MenuDisable();
        state_.catalogue = CatalogueState::NoneLoaded;
    } catch (const StoreError&) {
        numbered_errors::show(3205, *state_.prompter, *state_.urls);
        state_.ender->end(1);
        return;
    }
    MM(); // the notice that no catalogue is loaded
}

// --- Current user ----------------------------------------------------------------

void Tmain::nameItemClick()
{
    // This text stays while the name window is open. After the handler, showState writes the
    // catalogue note over it, with the name read again from the settings.
    setPanelText(0, QStringLiteral("Текущий пользователь: ") + currentUser() +
                        QStringLiteral("   Введите новое имя пользователя"));
    windows().start->exec();
}

// --- Exit ------------------------------------------------------------------------

void Tmain::saveColumnWidths()
{
    SettingsFile settings = state_.settings();
    try {
        writeColumnFractions(settings, state_.ColumnWidths);
    } catch (const StoreError& error) {
        // The program still ends; the widths fall back to the design next time.
        state_.prompter->showError(error);
    }
}

void Tmain::exitItemClick()
{
    quitCommand();
}

// The widths are saved before the question, so they are kept even when the user decides to stay.
// Any answer other than yes, a dismissed question included, counts as staying.
void Tmain::quitCommand()
{
    saveColumnWidths();
    const bool confirm = state_.settings().read(settings::ConfirmExit);
    if (confirm && state_.prompter->message(
                       QStringLiteral("Выход"), QStringLiteral("Хотите выйти из программы?"),
                       MessageIcon::Question, MessageButtons::YesNo) != Answer::Yes)
        return;
    showExitSplash();
}

void Tmain::showExitSplash()
{
    // Set before anything else, so that a close event arriving from here on is ignored by
    // closeEvent and does not save the widths or start the splash a second time.
    closingForExit_ = true;
    hide();
    // showSplash keeps the picture up for its time and then asks for the end of the program, so
    // nothing that has to happen before the exit may be placed after this call.
    windows().exitProg->showSplash();
}

void Tmain::closeEvent(QCloseEvent* event)
{
    // The close box and the system menu end the program without asking; the
    // exit splash ends it, so the window only hides here.
    event->ignore();
    if (closingForExit_)
        return;
    // This way skips the question that quitCommand may ask, but the widths are saved just the
    // same.
    saveColumnWidths();
    showExitSplash();
}

} // namespace korvel
