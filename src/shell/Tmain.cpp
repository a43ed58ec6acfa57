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
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <type_traits>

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
#include "store/engine/ResultSet.h"
#include "store/engine/ShortDate.h"
#include "store/engine/StoreError.h"
#include "store/engine/TableData.h"
#include "store/engine/TableSnapshots.h"
#include "ui/PanelButton.h"
#include "ui/ProgramEnd.h"
#include "view/CatalogueGrid.h"
#include "view/CatalogueModel.h"
#include "view/ColumnLayout.h"
#include "view/LongWork.h"

namespace korvel {

namespace {

const int ClientWidth = 917;
const int ClientHeight = 460;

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

// The members that name the items of "Упорядочить" and "Отбор", its sub-menus
// and the pop-up's filter items, in the order of their tables.
constexpr QAction* Tmain::*SortItemMembers[] = {&Tmain::N21, &Tmain::N22, &Tmain::N50, &Tmain::N34,
                                                &Tmain::N70, &Tmain::N35, &Tmain::N71};
static_assert(std::extent_v<decltype(SortItemMembers)> == SortItemCount);

constexpr QAction* Tmain::*FilterItemMembers[] = {
    &Tmain::N9,  &Tmain::N11, &Tmain::N12, &Tmain::J1,  &Tmain::N37,
    &Tmain::N15, &Tmain::N14, &Tmain::N16, &Tmain::N17, &Tmain::CD1,
    &Tmain::N33, &Tmain::N48, &Tmain::N68, &Tmain::N19, &Tmain::N60};
static_assert(std::extent_v<decltype(FilterItemMembers)> == FilterItemCount);

constexpr QMenu* Tmain::*FilterMenuMembers[] = {&Tmain::N10, &Tmain::N36, &Tmain::N13, &Tmain::N18};
static_assert(std::extent_v<decltype(FilterMenuMembers)> == FilterMenuCount);

constexpr QAction* Tmain::*PopupFilterMembers[] = {&Tmain::N47, &Tmain::N46};
static_assert(std::extent_v<decltype(PopupFilterMembers)> == PopupFilterCount);

} // namespace

Tmain::Tmain(AppState& state, QWidget* parent)
    : QMainWindow(parent), state_(state), connection_(state.catalogueFiles),
      mainQuery_(connection_), secondQuery_(connection_)
{
    setObjectName(QStringLiteral("Tmain"));
    setWindowTitle(caption());
    setWindowIcon(toolIcon(QStringLiteral("korvel")));
    state_.ReminderPending = 1;

    buildMenus();
    buildExportItems();
    buildToolBar();
    buildGrid();
    loanCommands_ = new LoanCommands(*this);
    buildStatusBar();
    connectCommands();

    mainQuery_.setObserver([this](Query::Event event) { onMainQueryEvent(event); });
    setMouseTracking(true);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setWindowedLook(true);
}

Tmain::~Tmain()
{
    mainQuery_.setObserver({});
}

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

    N69 = bar->addAction(QStringLiteral("Поиск"));
    N69->setObjectName(QStringLiteral("N69"));
    N69->setShortcut(QKeySequence(Qt::Key_F3));
    N49 = bar->addAction(QStringLiteral("Настройки"));
    N49->setObjectName(QStringLiteral("N49"));
    N49->setShortcut(QKeySequence(Qt::Key_F2));
    // Shortcuts of top-level menu-bar items work only when the window holds the actions too.
    addAction(N69);
    addAction(N49);

    helpMenu = bar->addMenu(QStringLiteral("?"));
    const QString host = QUrl(build::siteAddress()).host();
    N73 = menuItem(helpMenu, "N73", QStringLiteral("Справка"),
                   QStringLiteral("Открыть страницу [ПОМОЩЬ] с сайта ") + host,
                   QKeySequence(Qt::Key_F1));
    Korvel1 = menuItem(helpMenu, "Korvel1", QStringLiteral("Сайт Korvel"),
                       QStringLiteral("Открыть сайт программы Korvel - ") + host);
    N45 = menuItem(helpMenu, "N45", QStringLiteral("Поиск обновлений"),
                   QStringLiteral("Поиск новой версии Korvel в интернете"));
    N3 = menuItem(helpMenu, "N3", QStringLiteral("Горячие клавиши"),
                  QStringLiteral("Просмотр Горячих Клавиш"));
    helpMenu->addSeparator();
    N28 = menuItem(helpMenu, "N28", QStringLiteral("О программе"),
                   QStringLiteral("Информация о программе"));
}

void Tmain::buildSortMenu()
{
    N20 = menuBar()->addMenu(QStringLiteral("Упорядочить"));
    N20->setObjectName(QStringLiteral("N20"));
    for (const SortItemInfo& row : sortItems())
        this->*SortItemMembers[static_cast<int>(row.item)] =
            checkItem(N20, row.designerName, row.caption, row.hint);
    N20->addSeparator();
    N44 = menuItem(N20, "N44", QStringLiteral("Отменить"), cancelSortHint());
}

void Tmain::buildFilterMenu()
{
    N5 = menuBar()->addMenu(QStringLiteral("Отбор"));
    N5->setObjectName(QStringLiteral("N5"));
    for (const FilterMenuInfo& row : filterMenus()) {
        QMenu* menu = N5->addMenu(row.caption);
        menu->setObjectName(QString::fromLatin1(row.designerName));
        this->*FilterMenuMembers[static_cast<int>(row.menu)] = menu;
    }
    for (const FilterItemInfo& row : filterItems()) {
        QMenu* menu = this->*FilterMenuMembers[static_cast<int>(row.menu)];
        if (row.separatorBefore)
            menu->addSeparator();
        this->*FilterItemMembers[static_cast<int>(row.item)] =
            checkItem(menu, row.designerName, row.caption, row.hint,
                      row.shortcut ? QKeySequence(row.shortcut) : QKeySequence());
    }
    N5->addSeparator();
    N23 = menuItem(N5, "N23", QStringLiteral("Отменить"), cancelFilterHint(),
                   QKeySequence(Qt::Key_F4));
}

QAction* filterAction(Tmain& main, FilterItem item)
{
    return main.*FilterItemMembers[static_cast<int>(item)];
}

QAction* sortAction(Tmain& main, SortItem item)
{
    return main.*SortItemMembers[static_cast<int>(item)];
}

QAction* Tmain::popupFilterAction(const PopupFilterInfo& row)
{
    const auto index = &row - popupFilters().data();
    Q_ASSERT(index >= 0 && index < PopupFilterCount);
    return this->*PopupFilterMembers[index];
}

void Tmain::buildToolBar()
{
    ToolBar1 = addToolBar(QStringLiteral("ToolBar1"));
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);
    ToolBar1->setFixedHeight(24);
    ToolBar1->setIconSize(QSize(16, 16));
    ToolBar1->setContextMenuPolicy(Qt::PreventContextMenu);

    auto button = [this](const char* name, const QString& hint) {
        auto* action = ToolBar1->addAction(toolIcon(QString::fromLatin1(name)), hint);
        action->setObjectName(QString::fromLatin1(name));
        action->setToolTip(hint);
        action->setStatusTip(hint);
        if (QWidget* widget = ToolBar1->widgetForAction(action)) {
            widget->setObjectName(QString::fromLatin1(name) + QStringLiteral("Button"));
            widget->setFixedWidth(50);
        }
        return action;
    };
    load = button("load", QStringLiteral("Открыть базу"));
    save = button("save", QStringLiteral("Сохранить базу как"));
    ToolBar1->addSeparator();
    addcd = button("addcd", QStringLiteral("Добавить диск"));
    delcd = button("delcd", QStringLiteral("Удалить диск"));
    ToolBar1->addSeparator();
    givecd = button("givecd", QStringLiteral("Отдать диск"));
    returncd = button("returncd", QStringLiteral("Вернуть диск"));
    ToolBar1->addSeparator();
    showall = button("showall", showAllHint());
    ToolBar1->addSeparator();
    editcd = button("editcd", QStringLiteral("Редактировать запись"));
    ToolBar1->addSeparator();
    search = button("search", QStringLiteral("Поиск записей в базе данных [F3]"));
    finder = new QLineEdit(ToolBar1);
    finder->setObjectName(QStringLiteral("finder"));
    finder->setFixedSize(1, 22);
    finder->setFrame(false);   // hidden, nothing of it shows
    finder->setMaxLength(100); // no title is longer
    // Hidden, it takes no keys: the grid, not an invisible field, has the focus.
    finder->setFocusPolicy(Qt::NoFocus);
    // Hidden at design: one pixel of the face colour.
    {
        QPalette colours = finder->palette();
        colours.setColor(QPalette::Base, chrome::faceColor());
        finder->setPalette(colours);
    }
    finder->setAccessibleName(QStringLiteral("Поиск записей в базе данных"));
    finderAction = ToolBar1->addWidget(finder);
    ToolBar1->addSeparator();
    opt = button("opt", QStringLiteral("Настройки [F2]"));
    ToolBar1->addSeparator();
    quitcd = button("quitcd", QStringLiteral("Выход"));
}

void Tmain::buildGrid()
{
    t1 = new CatalogueGrid(mainQuery_, state_, this);
    t1->setObjectName(QStringLiteral("t1"));
    t1->setAccessibleName(QStringLiteral("Каталог дисков"));
    t1->setContextMenuPolicy(Qt::CustomContextMenu);
    setCentralWidget(t1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    N65 = menuItem(PopupMenu1, "N65", QStringLiteral("Комментарий"),
                   QStringLiteral("Просмотр комментария к выбранной записи"));
    PopupMenu1->addSeparator();
    N56 = menuItem(PopupMenu1, "N56", QStringLiteral("Редактировать"),
                   QStringLiteral("Редактировать запись"));
    PopupMenu1->addSeparator();
    N29 = menuItem(PopupMenu1, "N29", QStringLiteral("Отдать диск"),
                   QStringLiteral("Отдать диск на временное пользование"));
    N53 = menuItem(PopupMenu1, "N53", QStringLiteral("Вернуть диск"),
                   QStringLiteral("Вернуть диск владельцу"));
    PopupMenu1->addSeparator();
    for (std::size_t i = 0; i < popupFilters().size(); ++i) {
        const PopupFilterInfo& row = popupFilters()[i];
        this->*PopupFilterMembers[i] =
            menuItem(PopupMenu1, row.designerName, row.caption, row.hint);
    }

    // The pop-up is a window of its own, where the hints of its items stop;
    // they are passed on to panel 0 like those of the main menu.
    PopupMenu1->installEventFilter(this);

    DBMemo1 = new QPlainTextEdit(this);
    DBMemo1->setObjectName(QStringLiteral("DBMemo1"));
    DBMemo1->setReadOnly(true);
    DBMemo1->hide();
}

void Tmain::buildStatusBar()
{
    bar1 = statusBar();
    bar1->setObjectName(QStringLiteral("bar1"));
    bar1->setSizeGripEnabled(false);
    statusRow_ = new StatusPanels(bar1);
    statusRow_->setDesignHeight(19);
    statusRow_->setDesignWidths(550, 200);
    for (int i = 0; i < 3; ++i)
        panels_[i] = statusRow_->panel(i);
}

void Tmain::connectCommands()
{
    auto on = [this](QAction* action, void (Tmain::*handler)()) {
        connect(action, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    };
    on(createItem, &Tmain::createItemClick);
    on(loadItem, &Tmain::loadItemClick);
    on(load, &Tmain::loadItemClick);
    on(saveAsItem, &Tmain::saveAsItemClick);
    on(save, &Tmain::saveAsItemClick);
    on(nameItem, &Tmain::nameItemClick);
    on(clearItem, &Tmain::clearItemClick);
    on(exitItem, &Tmain::exitItemClick);
    on(quitcd, &Tmain::exitItemClick);

    on(addItem, &Tmain::addItemClick);
    on(addcd, &Tmain::addItemClick);
    on(deleteItem, &Tmain::deleteItemClick);
    on(delcd, &Tmain::deleteItemClick);
    on(editItem, &Tmain::editItemClick);
    on(editcd, &Tmain::editItemClick);
    on(N56, &Tmain::editItemClick);
    on(giveItem, &Tmain::giveItemClick);
    on(givecd, &Tmain::giveItemClick);
    on(N29, &Tmain::giveItemClick);
    on(returnItem, &Tmain::returnItemClick);
    on(returncd, &Tmain::returnItemClick);
    on(N53, &Tmain::returnItemClick);
    on(N65, &Tmain::N65Click);

    for (const SortItemInfo& row : sortItems())
        connect(sortAction(*this, row.item), &QAction::triggered, this,
                [this, item = row.item] { sortClick(item); });
    on(N44, &Tmain::N44Click);
    for (const FilterItemInfo& row : filterItems())
        connect(filterAction(*this, row.item), &QAction::triggered, this,
                [this, item = row.item] { filterClick(item); });
    on(N23, &Tmain::N23Click);
    on(showall, &Tmain::N23Click);
    for (const PopupFilterInfo& row : popupFilters())
        connect(popupFilterAction(row), &QAction::triggered, this,
                [this, &row] { popupFilterClick(row); });
    on(N69, &Tmain::searchClick);
    on(search, &Tmain::searchClick);
    connect(finder, &QLineEdit::textChanged, this, [this] { finderChange(); });

    on(N49, &Tmain::N49Click);
    on(opt, &Tmain::N49Click);
    on(N73, &Tmain::N73Click);
    on(Korvel1, &Tmain::Korvel1Click);
    on(N45, &Tmain::N45Click);
    on(N3, &Tmain::N3Click);
    on(N28, &Tmain::N28Click);

    connect(t1, &CatalogueGrid::titleClicked, this, [this](int column) { t1TitleClick(column); });
    connect(t1, &CatalogueGrid::cellClicked, this, [this](int column) { t1CellClick(column); });
    connect(t1, &CatalogueGrid::pointerMoved, this, [this] { t1MouseMove(); });
    connect(t1, &CatalogueGrid::doubleClicked, this, [this] { t1DblClick(); });
    connect(t1, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        PopupMenu1Popup();
        PopupMenu1->popup(t1->viewport()->mapToGlobal(pos));
    });
}

// --- Status bar ------------------------------------------------------------------

QString Tmain::panelText(int panel) const
{
    if (panel < 0 || panel > 2)
        return {};
    return panels_[panel]->text();
}

void Tmain::setPanelText(int panel, const QString& text)
{
    if (panel < 0 || panel > 2)
        return;
    if (panel == 0)
        hintShown_ = false; // a command's text wins over a hint that is still shown
    panels_[panel]->setText(text);
}

void Tmain::MM()
{
    const SettingsFile settings = state_.settings();
    state_.Owner = settings.readText(settings::Owner, settings::OwnerAtStart);
    state_.BaseDir = settings.read(settings::BaseDir);
    state_.BaseFile = settings.read(settings::BaseFile);

    if (!state_.BaseFile.isEmpty())
        setPanelText(2, QStringLiteral("Количество дисков: ") +
                            QString::number(mainQuery_.rowCount()));
    switch (state_.StatusNote) {
    case 0:
        setPanelText(0, QStringLiteral("Загружена база данных: ") + state_.BaseDir +
                            state_.BaseFile + QStringLiteral("   Текущий пользователь: ") +
                            state_.Owner);
        break;
    case 1:
        setPanelText(0, QStringLiteral("База данных не загружена. Используйте меню \"Файл\" для "
                                       "создания или загрузки базы данных"));
        break;
    case 2:
        setPanelText(0, QStringLiteral("База данных не найдена! Используйте меню \"Файл\" чтобы "
                                       "создать или загрузить базу данных"));
        break;
    default:
        break;
    }
    if (const auto caption = filterCaption(state_.FilterCode, selection_))
        setPanelText(1, *caption);
}

bool Tmain::event(QEvent* event)
{
    if (event->type() == QEvent::StatusTip) {
        // Panel 0 shows the hint of the item under the pointer and gets its own
        // text back when the pointer leaves the item.
        const QString tip = static_cast<QStatusTipEvent*>(event)->tip();
        if (!tip.isEmpty()) {
            if (!hintShown_)
                coveredPanelText_ = panels_[0]->text();
            panels_[0]->setText(tip);
            hintShown_ = true;
        } else if (hintShown_) {
            panels_[0]->setText(coveredPanelText_);
            hintShown_ = false;
        }
        return true;
    }
    return QMainWindow::event(event);
}

bool Tmain::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == PopupMenu1 && event->type() == QEvent::StatusTip)
        return Tmain::event(event);
    return QMainWindow::eventFilter(watched, event);
}

// --- Command states --------------------------------------------------------------

void Tmain::setCatalogueCommandsEnabled(bool enabled)
{
    for (QAction* action :
         {saveAsItem, nameItem, clearItem, addItem, deleteItem, editItem, giveItem,
          returnItem, N44,      N23,       N69,     N49,        N65,      N56,
          N29,        N53,      save,      addcd,   delcd,      givecd,   returncd,
          editcd,     search,   showall,   opt})
        action->setEnabled(enabled);
    for (const SortItemInfo& row : sortItems())
        sortAction(*this, row.item)->setEnabled(enabled);
    for (const FilterItemInfo& row : filterItems())
        filterAction(*this, row.item)->setEnabled(enabled);
    for (const PopupFilterInfo& row : popupFilters())
        popupFilterAction(row)->setEnabled(enabled);
    for (QAction* action : {exportItem, printItem})
        action->setEnabled(enabled);
    loanCommands_->setEnabled(enabled);
}

void Tmain::MenuEnable()
{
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
    t1->catalogue()->queryEvent(event);
    t1->queryEvent(event);
    emit mainQueryEvent(event);
    refreshComment();
    if (event != Query::Event::Closed)
        MM();
}

void Tmain::openMainQuery(const QString& progressLabel, const QString& viewKey)
{
    // Views of a table version that is no longer the current one go, so an
    // old version is not kept in memory for them.
    std::erase_if(recentViews_, [this](const auto& view) {
        const auto& table = view.second->table();
        return !table || connection_.snapshots().kept(table->path()) != table;
    });
    if (viewKey.isEmpty())
        recentViews_.clear();
    std::shared_ptr<const ResultSet> rows;
    for (const auto& [key, kept] : recentViews_) {
        if (!viewKey.isEmpty() && key == viewKey)
            rows = kept;
    }
    if (!rows) {
        // The grid goes on showing the old rows while the new ones are read.
        try {
            LongWork::run(this, caption(), progressLabel, [&] { rows = mainQuery_.select(); });
        } catch (...) {
            mainQuery_.close();
            throw;
        }
        if (!viewKey.isEmpty()) {
            constexpr size_t KeptViews = 4;
            if (recentViews_.size() == KeptViews)
                recentViews_.erase(recentViews_.begin());
            recentViews_.emplace_back(viewKey, rows);
        }
    }
    mainQuery_.close();
    mainQuery_.open(std::move(rows));
}

void Tmain::refreshComment()
{
    QString text;
    if (commentBound_ && mainQuery_.isOpen() && !mainQuery_.eof() &&
        mainQuery_.columnIndex(schema::fieldName(schema::Field::Comm)) >= 0)
        text = mainQuery_.field(schema::fieldName(schema::Field::Comm));
    if (DBMemo1->toPlainText() != text)
        DBMemo1->setPlainText(text);
}

QString Tmain::commentText() const
{
    return DBMemo1->toPlainText();
}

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
        if (!isVisible())
            resize(ClientWidth, menuBar()->sizeHint().height() + ClientHeight);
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

void Tmain::ColResize()
{
    state_.ColumnWidths = readColumnFractions(state_.settings());
    storedFractions_ = state_.ColumnWidths;
    const int barWidth = bar1->width();
    statusRow_->setDesignWidths(statusPanel0Width(barWidth), statusPanel1Width(barWidth));
    t1->setColumnWidths(columnWidthsFor(t1->width(), state_.ColumnWidths));
}

void Tmain::mouseMoveEvent(QMouseEvent* event)
{
    QMainWindow::mouseMoveEvent(event);
    t1MouseMove();
}

// --- Activation ------------------------------------------------------------------

void Tmain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (firstShowDone_)
        return;
    firstShowDone_ = true;
    if (QScreen* screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        // A scaled or small screen: the window shrinks to the free area, frame included.
        const QSize frame = frameGeometry().size() - size();
        const QSize room = area.size() - frame;
        if (!isMaximized() && (width() > room.width() || height() > room.height()))
            resize(size().boundedTo(room));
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

void Tmain::ActivationSequence()
{
    ++activations_;
    if (state_.ProgramDir.isEmpty())
        state_.ProgramDir = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    SettingsFile settings = state_.settings();
    if (!settings.exists()) {
        firstRunPath();
        return;
    }
    state_.BaseDir = settings.read(settings::BaseDir);
    state_.BaseFile = settings.read(settings::BaseFile);
    state_.Owner = settings.readText(settings::Owner, settings::OwnerAtStart);
    const AppearanceSettings look = readAppearance(settings);
    state_.TableFont = look.tableFont;
    state_.TableTitleFont = look.tableTitleFont;
    state_.StatusBarFont = look.statusBarFont;
    state_.ColorScheme = look.colorScheme;
    state_.DblClickAction = look.dblClickAction;
    state_.WindowMode = look.windowMode;
    state_.RemindOverdue = settings.read(settings::RememberOnDateOff);

    if (state_.BaseDir == settings::NotLoadedDir || state_.BaseFile.isEmpty() ||
        !QFile::exists(state_.BaseDir + state_.BaseFile) ||
        catalogue_names::hasBlank(state_.BaseFile)) {
        notFoundPath();
        return;
    }
    try {
        activationSteps();
    } catch (const StoreError&) {
        // The stored catalogue failed to open: forget it, so the next start does
        // not fail on it again, offer the report and end.
        catalogue_files::forget(state_.settings());
        numbered_errors::show(3204, *state_.prompter, *state_.urls);
        state_.ender->end(1);
    }
}

void Tmain::activationSteps()
{
    setWindowedLook(state_.WindowMode == QLatin1String("windowed"));

    setDoubleClickAction(state_.DblClickAction);
    applyFontsAndColours();
    state_.Loaded = true;

    connection_.disconnect();
    connection_.setFolder(state_.BaseDir);
    connection_.connect();

    if (state_.UpgradePending == 1) {
        state_.UpgradePending = 2;
        BaseUpgrade();
    }

    setStatement(mainQuery_, {QStringLiteral("select * from ") + state_.BaseFile});
    openMainQuery(QStringLiteral("Загрузка базы данных..."));

    MenuEnable();
    MenuSel();
    state_.StatusNote = 0;
    state_.FilterCode = 0;

    // A catalogue named on the command line opens next; the reminder waits for it.
    if (state_.StartFile.isEmpty())
        remindOverdue();
}

void Tmain::remindOverdue()
{
    if (state_.ReminderPending == 1 && state_.RemindOverdue && state_.Loaded &&
        mainQuery_.isOpen()) {
        state_.ReminderPending = 2;
        state_.TodayText = ShortDate::toText(state_.clock->today());
        openStatement(secondQuery_,
                      {QStringLiteral("select * from ") + state_.BaseFile +
                       QStringLiteral(" where dat2<:dt")},
                      {{QStringLiteral("dt"), state_.TodayText}});
        const bool overdue = secondQuery_.rowCount() > 0;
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

void Tmain::notFoundPath()
{
    state_.Loaded = false;
    // A catalogue named on the command line is about to open: no detour
    // through the message that none is loaded.
    if (state_.StartFile.isEmpty())
        numbered_errors::show(3215, *state_.prompter, *state_.urls);
    state_.StatusNote = 2;
    try {
        mainQuery_.close();
        connection_.disconnect();
        MenuDisable();
    } catch (const StoreError&) {
        numbered_errors::show(3203, *state_.prompter, *state_.urls);
        state_.ender->end(1);
        return;
    }
    MM(); // the notice that the catalogue was not found
}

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
    if (state_.ender->ended())
        return;
    try {
        connection_.disconnect();
        mainQuery_.close();
        MenuDisable();
        state_.Loaded = false;
        state_.StatusNote = 1;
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
    setPanelText(0, QStringLiteral("Текущий пользователь: ") + state_.Owner +
                        QStringLiteral("   Введите новое имя пользователя"));
    windows().start->exec();
    state_.StatusNote = 0;
}

// --- Exit ------------------------------------------------------------------------

void Tmain::saveColumnWidths()
{
    SettingsFile settings = state_.settings();
    try {
        writeColumnFractions(settings, state_.ColumnWidths);
    } catch (const StoreError& error) {
        // The program still ends; the widths fall back to the design next time.
        state_.prompter->showError(error.text());
    }
}

void Tmain::exitItemClick()
{
    quitCommand();
}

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
    closingForExit_ = true;
    hide();
    windows().exitProg->showSplash();
}

void Tmain::closeEvent(QCloseEvent* event)
{
    // The close box and the system menu end the program without asking; the
    // exit splash ends it, so the window only hides here.
    event->ignore();
    if (closingForExit_)
        return;
    saveColumnWidths();
    showExitSplash();
}

} // namespace korvel
