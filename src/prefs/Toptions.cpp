// SPDX-License-Identifier: GPL-3.0-or-later
#include "prefs/Toptions.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QTreeWidget>

#include "prefs/AppearanceApplier.h"
#include "prefs/ColourSchemes.h"
#include "prefs/MainWindowLook.h"
#include "prefs/OptionsPageIcons.h"
#include "prefs/ProgramShortcuts.h"
#include "store/AppearanceSettings.h"
#include "store/Prompter.h"
#include "store/engine/Query.h"
#include "store/engine/StoreError.h"
#include "ui/AppState.h"
#include "ui/MainWindowAccess.h"
#include "ui/PanelButton.h"
#include "ui/ProgramEnd.h"
#include "view/CatalogueGrid.h"

namespace korvel {

namespace {

// Lets the user change the program's preferences in a dialog with a page list on the left and one
// visible group box on the right. The constructor builds the controls once, and each show runs
// FormActivate(), which fills them from the settings and shortcut files while filling_ keeps their
// handlers quiet. After that a change acts at once: settings are written through guarded(), and
// fonts, colour schemes and the double-click action also reach the main window. Closing therefore
// neither saves nor undoes anything. The list rows, pages() and the icons depend on one shared
// order.
const QRect PageRect(160, 16, 257, 161);

// The texts keep their line breaks; where the style's face is wider than the
// design's, a text steps down in size until it fits its place.
void fitWidth(QLabel* label, int width)
{
    label->adjustSize();
    QFont font = label->font();
    const int designSize = font.pixelSize();
    // A 13-pixel font is tried at 12, 11 and so on, stopping at the first size that fits; at 8 the
    // text stays as it is, even if still too wide. A font sized in points reports a pixel size of
    // -1, so the loop does not run for it.
    for (int size = designSize - 1; label->width() > width && size >= 8; --size) {
        font.setPixelSize(size);
        label->setFont(font);
        label->adjustSize();
    }
}

QLabel* addText(QWidget* page, const QStringList& lines, int y)
{
    auto* label = new QLabel(lines.join(QLatin1Char('\n')), page);
    label->move(10, y);
    // The text starts at x = 10, so on a page 257 wide the limit of 241 leaves 6 pixels free on
    // the right. The page must already have its geometry when this runs.
    fitWidth(label, page->width() - 16);
    return label;
}

// Runs a handler, showing a refused settings write in the general error box:
// the step ends there and the program goes on.
template <typename Step> void guarded(AppState& state, Step step)
{
    try {
        step();
    } catch (const StoreError& error) {
        // Without a prompter the error is dropped silently; the rest of the step is skipped in
        // either case.
        if (state.prompter)
            state.prompter->showError(error);
    }
}

} // namespace

Toptions::Toptions(AppState& state, MainWindowAccess& main)
    : ChromeDialog(QStringLiteral("Настройки"), QSize(425, 193), &main.widget()), state_(state),
      main_(main), Font1(startingDialogFont())
{
    setObjectName(QStringLiteral("Toptions"));
    addDragSurface(addTitle(QStringLiteral("Настройки"), 2));

    buildList();
    closebtn = addPanel(QStringLiteral("closebtn"), QStringLiteral("Закрыть"), {44, 162});
    connect(closebtn, &PanelButton::clicked, this, &Toptions::closebtnClick);
    setCancelPanel(closebtn);

    buildFontsPage();
    buildColourPage();
    buildConfirmationPage();
    buildRemindersPage();
    buildActionsPage();
    buildSizesPage();
    buildShortcutsPage();

    setFrameReset({closebtn}, [this] { main_.setPanelText(0, statusText()); });

    // «Закрыть» is made before the pages, yet Tab reaches it after their
    // controls: last in the window's chain.
    QWidget* last = this;
    // The focus chain is a ring, so the walk ends when it comes back to the dialog, and the widget
    // seen just before that is the tail. It has to run after all pages are built, or later
    // controls would follow the button again.
    for (QWidget* next = nextInFocusChain(); next != this; next = next->nextInFocusChain())
        last = next;
    if (last != closebtn)
        QWidget::setTabOrder(last, closebtn);

    // Before the user picks a page, the fonts page is the one shown.
    oplist->setCurrentItem(oplist->topLevelItem(0));
    hideall();
    lfont->setVisible(true);
}

Font Toptions::startingDialogFont()
{
    Font font;
    font.name = QStringLiteral("Verdana");
    font.height = -15;
    font.color = clWindowText;
    return font;
}

QString Toptions::statusText()
{
    return QStringLiteral("Здесь вы можете настроить различные функции программы");
}

QList<QGroupBox*> Toptions::pages() const
{
    // The position in this list is the row in oplist and the number passed to optionsPageIcon(). A
    // new or moved page has to change in all three places, or a row would open the wrong page.
    return {lfont, lcolor, lconfirmation, lremembers, lactions, lsize, lshortcuts};
}

// --- Building ----------------------------------------------------------------

void Toptions::buildList()
{
    // The box around the list, in the list's own colour: white on a light
    // palette, dark on a dark one.
    auto* box = new QWidget(this);
    box->setObjectName(QStringLiteral("listbox"));
    box->setGeometry(8, 16, 145, 137);
    box->setAutoFillBackground(true);
    QPalette base = box->palette();
    // The automatic background fill paints with the Window role, so that role is given the list's
    // Base colour.
    base.setColor(QPalette::Window, base.color(QPalette::Base));
    box->setPalette(base);

    oplist = new QTreeWidget(box);
    oplist->setObjectName(QStringLiteral("oplist"));
    // Four pixels of the box stay visible on each side: 145 - 8 = 137 wide and 137 - 8 = 129 high.
    oplist->setGeometry(4, 4, 137, 129);
    oplist->setHeaderHidden(true);
    oplist->setRootIsDecorated(false);
    oplist->setItemsExpandable(false);
    oplist->setEditTriggers(QAbstractItemView::NoEditTriggers);
    oplist->setSelectionMode(QAbstractItemView::SingleSelection);
    oplist->setFrameShape(QFrame::NoFrame);
    oplist->setAccessibleName(QStringLiteral("Страницы настроек"));
    // The selection stays drawn when the list loses the focus.
    QPalette palette = oplist->palette();
    palette.setColor(QPalette::Inactive, QPalette::Highlight,
                     palette.color(QPalette::Active, QPalette::Highlight));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     palette.color(QPalette::Active, QPalette::HighlightedText));
    oplist->setPalette(palette);

    const QString items[] = {QStringLiteral("Шрифт"),         QStringLiteral("Цвет"),
                             QStringLiteral("Подтверждения"), QStringLiteral("Напоминания"),
                             QStringLiteral("Управление"),    QStringLiteral("Размеры"),
                             QStringLiteral("Ярлыки")};
    // Row i gets icon i and opens entry i of pages().
    for (int i = 0; i < int(std::size(items)); ++i) {
        auto* item = new QTreeWidgetItem(oplist, {items[i]});
        item->setIcon(0, optionsPageIcon(i));
    }
    // The selection signal covers the keyboard, the click signal a click on the row already
    // selected. One click may run the handler twice, which does no more than show the same page
    // again.
    connect(oplist, &QTreeWidget::itemClicked, this, [this] { oplistClick(); });
    connect(oplist, &QTreeWidget::itemSelectionChanged, this, [this] { oplistClick(); });
}

QGroupBox* Toptions::addPage(const QString& objectName, const QString& caption)
{
    // The dialog is the parent and so owns the page. All pages take the same rectangle and lie on
    // top of each other, which is why hideall() has to run before one is shown.
    auto* page = new QGroupBox(caption, this);
    page->setObjectName(objectName);
    page->setGeometry(PageRect);
    return page;
}

void Toptions::buildFontsPage()
{
    lfont = addPage(QStringLiteral("lfont"), QStringLiteral("Настройка шрифтов"));
    const QString rows[] = {QStringLiteral("Шрифт заголовока таблицы"),
                            QStringLiteral("Шрифт текста в таблице"),
                            QStringLiteral("Шрифт строки состояния")};
    const char* names[] = {"editbtn", "edit2btn", "editbtn3"};
    PanelButton* buttons[3];
    // Rows are 40 pixels apart, with labels at y = 30, 70 and 110 and each button 4 pixels higher.
    // The label limit of 164 ends at x = 174, just before the buttons at 177.
    for (int i = 0; i < 3; ++i) {
        auto* label = new QLabel(rows[i], lfont);
        label->move(10, 30 + i * 40);
        fitWidth(label, 164);
        buttons[i] = new PanelButton(QStringLiteral("Изменить"), lfont);
        buttons[i]->setObjectName(QString::fromLatin1(names[i]));
        buttons[i]->placeAt(177, 26 + i * 40);
        registerPanel(buttons[i]);
        // Three panels read «Изменить»: a reader hears which one this is.
        buttons[i]->setAccessibleName(QStringLiteral("Изменить: ") + rows[i]);
    }
    // The order ties each button to its row text: titles first, then table cells, then the status
    // bar. The click handlers rely on it.
    editbtn = buttons[0];
    edit2btn = buttons[1];
    editbtn3 = buttons[2];
    connect(editbtn, &PanelButton::clicked, this, &Toptions::editbtnClick);
    connect(edit2btn, &PanelButton::clicked, this, &Toptions::edit2btnClick);
    connect(editbtn3, &PanelButton::clicked, this, &Toptions::editbtn3Click);
    addResetSurface(lfont, {editbtn, edit2btn, editbtn3});
}

void Toptions::buildColourPage()
{
    lcolor = addPage(QStringLiteral("lcolor"), QStringLiteral("Настройка цветовой схемы"));
    addText(lcolor, {QStringLiteral("Выберите цветовую схему:")}, 22);
    QRadioButton* buttons[4];
    int row = 0;
    // The loop counts on colourSchemes() yielding exactly four entries, in the order standart,
    // korvel, velmora, custom: the array has four places, and the members below are taken from it
    // by position.
    for (const ColourScheme& scheme : colourSchemes()) {
        auto* button = new QRadioButton(scheme.caption, lcolor);
        // FormActivate() finds the button again by this object name, so it must stay the scheme's
        // buttonName.
        button->setObjectName(QString::fromLatin1(scheme.buttonName));
        button->move(16, 44 + row * 24);
        button->adjustSize();
        buttons[row++] = button;
    }
    standart_sel = buttons[0];
    korvel_sel = buttons[1];
    velmora_sel = buttons[2];
    custom_sel = buttons[3];
    onToggled(standart_sel, &Toptions::standart_selClick);
    onToggled(korvel_sel, &Toptions::korvel_selClick);
    onToggled(velmora_sel, &Toptions::velmora_selClick);
    onToggled(custom_sel, &Toptions::custom_selClick);

    coledit = new PanelButton(QStringLiteral("Изменить"), lcolor);
    coledit->setObjectName(QStringLiteral("coledit"));
    coledit->placeAt(177, 114);
    registerPanel(coledit);
    connect(coledit, &PanelButton::clicked, this, &Toptions::coleditClick);
    addResetSurface(lcolor, {coledit});
}

void Toptions::buildConfirmationPage()
{
    lconfirmation =
        addPage(QStringLiteral("lconfirmation"), QStringLiteral("Настройка подтверждений"));
    addText(lconfirmation,
            {QStringLiteral("Выбранные здесь подтверждения будут"),
             QStringLiteral("появляться во время работы программы:")},
            22);
    check_exit = new QCheckBox(QStringLiteral("При выходе из программы"), lconfirmation);
    check_exit->setObjectName(QStringLiteral("check_exit"));
    check_exit->move(16, 64);
    check_exit->adjustSize();
    check_del = new QCheckBox(QStringLiteral("При удалении дисков"), lconfirmation);
    check_del->setObjectName(QStringLiteral("check_del"));
    check_del->move(16, 88);
    check_del->adjustSize();
    // Check boxes are connected directly and not through onToggled(), since they must act on both
    // checking and unchecking. Their handlers therefore test filling_ themselves.
    connect(check_exit, &QCheckBox::toggled, this, [this] { check_exitClick(); });
    connect(check_del, &QCheckBox::toggled, this, [this] { check_delClick(); });
}

void Toptions::buildRemindersPage()
{
    lremembers = addPage(QStringLiteral("lremembers"), QStringLiteral("Настройка напоминаний"));
    addText(lremembers,
            {QStringLiteral("Если Вы включите напоминания, то при каждом"),
             QStringLiteral("запуске программы будет производиться"),
             QStringLiteral("поиск невозвращенных вовремя дисков."),
             QStringLiteral("Если такие диски будут обнаружены, то"),
             QStringLiteral("появится сообщение с предложением"),
             QStringLiteral("просмотреть список этих дисков.")},
            20);
    check_remembers = new QCheckBox(QStringLiteral("Включить напоминания"), lremembers);
    check_remembers->setObjectName(QStringLiteral("check_remembers"));
    check_remembers->move(16, 128);
    check_remembers->adjustSize();
    connect(check_remembers, &QCheckBox::toggled, this, [this] { check_remembersClick(); });
    check_notify = new QCheckBox(QStringLiteral("Уведомлять на рабочем столе"), lremembers);
    check_notify->setObjectName(QStringLiteral("check_notify"));
    check_notify->setToolTip(QStringLiteral("Пока программа запущена, сообщать о дисках, срок "
                                            "возврата которых прошёл"));
    check_notify->move(16, 145);
    check_notify->adjustSize();
    connect(check_notify, &QCheckBox::toggled, this, [this] { check_notifyClick(); });
}

void Toptions::buildActionsPage()
{
    lactions = addPage(QStringLiteral("lactions"), QStringLiteral("Настройка управления"));
    addText(lactions,
            {QStringLiteral("Выберите действие, которое будет"),
             QStringLiteral("выполняться при двойном щелчке"),
             QStringLiteral("на записи в таблице:")},
            22);
    // Both buttons have the same parent, so Qt makes them exclusive with each other but
    // independent of the radio buttons on other pages.
    red = new QRadioButton(QStringLiteral("Редактирование записи"), lactions);
    red->setObjectName(QStringLiteral("red"));
    red->move(16, 80);
    red->adjustSize();
    com = new QRadioButton(QStringLiteral("Просмотр комментария к записи"), lactions);
    com->setObjectName(QStringLiteral("com"));
    com->move(16, 104);
    com->adjustSize();
    onToggled(red, &Toptions::redClick);
    onToggled(com, &Toptions::comClick);
}

void Toptions::buildSizesPage()
{
    lsize = addPage(QStringLiteral("lsize"), QStringLiteral("Настройка размеров"));
    addText(lsize,
            {QStringLiteral("Выберите режим, в котором будет отображатся"),
             QStringLiteral("окно программы:")},
            22);
    wind = new QRadioButton(QStringLiteral("Оконный режим"), lsize);
    wind->setObjectName(QStringLiteral("wind"));
    wind->move(16, 60);
    wind->adjustSize();
    full = new QRadioButton(QStringLiteral("Полноэкранный режим"), lsize);
    full->setObjectName(QStringLiteral("full"));
    full->move(16, 84);
    full->adjustSize();
    onToggled(wind, &Toptions::windClick);
    onToggled(full, &Toptions::fullClick);

    // This button acts only on the grid's current columns; the two radio buttons above it only
    // write a setting.
    colrst = new PanelButton(QStringLiteral("Сбросить ширину колонок таблицы"), lsize);
    colrst->setObjectName(QStringLiteral("colrst"));
    colrst->placeAt(22, 122, 213, 23);
    registerPanel(colrst);
    connect(colrst, &PanelButton::clicked, this, &Toptions::colrstClick);
    addResetSurface(lsize, {colrst});
}

void Toptions::buildShortcutsPage()
{
    lshortcuts = addPage(QStringLiteral("lshortcuts"), QStringLiteral("Настройка ярлыков"));
    addText(lshortcuts,
            {QStringLiteral("Выберите места для создания ярлыков"),
             QStringLiteral("программы Korvel:")},
            22);
    ondesktop = new QCheckBox(QStringLiteral("На Рабочем Столе"), lshortcuts);
    ondesktop->setObjectName(QStringLiteral("ondesktop"));
    ondesktop->move(16, 64);
    ondesktop->adjustSize();
    inmenu = new QCheckBox(QStringLiteral("В Меню \"Пуск\""), lshortcuts);
    inmenu->setObjectName(QStringLiteral("inmenu"));
    inmenu->move(16, 88);
    inmenu->adjustSize();
    connect(ondesktop, &QCheckBox::toggled, this, [this] { ondesktopClick(); });
    connect(inmenu, &QCheckBox::toggled, this, [this] { inmenuClick(); });
}

void Toptions::onToggled(QRadioButton* button, void (Toptions::*action)())
{
    // A radio button acts when it becomes checked, by the user or by the
    // program, except while FormActivate fills the controls.
    connect(button, &QRadioButton::toggled, this, [this, action](bool checked) {
        // Moving from one choice to another emits toggled twice, once for the button that loses
        // its mark. Testing checked lets only the newly chosen button act.
        if (checked && !filling_)
            (this->*action)();
    });
}

// --- Showing ---------------------------------------------------------------

void Toptions::showEvent(QShowEvent* event)
{
    ChromeDialog::showEvent(event);
    // Runs on every show, so changes made elsewhere since the last time, such as a deleted
    // shortcut file, appear in the controls.
    FormActivate();
}

void Toptions::FormActivate()
{
    const SettingsFile settings = state_.settings();
    const AppearanceSettings look = readAppearance(settings);
    const QString& scheme = look.colorScheme;
    // Only "edit" selects red, and only "windowed" selects wind further down; any other stored
    // text, an empty one included, falls to com and full.
    const QString& dblClick = look.dblClickAction;
    const QString& mode = look.windowMode;
    const bool confirmExit = settings.read(settings::ConfirmExit);
    const bool confirmDelete = settings.read(settings::ConfirmDelete);
    const bool remind = settings.read(settings::RememberOnDateOff);
    const bool notify = settings.read(settings::NotifyOverdue);
    const ProgramShortcuts links = shortcuts();

    // Setting the controls here must not run their actions: nothing is
    // written and the main window stays as it is.
    filling_ = true;
    // A stored name that matches no scheme leaves the radio buttons as they were.
    if (const ColourScheme* known = findColourScheme(scheme))
        findChild<QRadioButton*>(QString::fromLatin1(known->buttonName))->setChecked(true);
    check_exit->setChecked(confirmExit);
    check_del->setChecked(confirmDelete);
    check_remembers->setChecked(remind);
    check_notify->setChecked(notify);
    (dblClick == QLatin1String("edit") ? red : com)->setChecked(true);
    (mode == QLatin1String("windowed") ? wind : full)->setChecked(true);
    // No setting records the shortcuts: the box is checked when the file exists at that moment.
    ondesktop->setChecked(links.exists(ShortcutPlace::Desktop));
    inmenu->setChecked(links.exists(ShortcutPlace::ApplicationsMenu));
    filling_ = false;

    main_.setPanelText(0, statusText());
}

void Toptions::oplistClick()
{
    const QList<QGroupBox*> all = pages();
    // The selected row decides which page is shown. With no row selected nothing is hidden, so the
    // current page stays visible.
    for (int i = 0; i < all.size(); ++i) {
        QTreeWidgetItem* item = oplist->topLevelItem(i);
        if (item && item->isSelected()) {
            hideall();
            all[i]->setVisible(true);
        }
    }
}

void Toptions::hideall()
{
    for (QGroupBox* page : pages())
        page->setVisible(false);
}

// --- Fonts -----------------------------------------------------------------

bool Toptions::runFontDialog()
{
    if (!state_.prompter)
        return false;
    // Font1 is shared by the three font buttons: the dialog opens with the font last accepted
    // through any of them, not with the one now in use for that part of the window. Cancelling
    // leaves Font1 unchanged.
    QFont chosen = Font1.toDialogFont();
    if (!state_.prompter->chooseFont(chosen))
        return false;
    Font1.assign(chosen);
    return true;
}

void Toptions::editbtnClick()
{
    if (!runFontDialog())
        return;
    // The window changes first and the setting is written second. If the write is refused, the
    // error is shown, but the new font stays in the window for this run.
    MainWindowLook(main_).setTitleFont(Font1);
    guarded(state_,
            [this] { state_.settings().writeText(settings::TableTitleFont, FontToStr(Font1)); });
}

void Toptions::edit2btnClick()
{
    if (!runFontDialog())
        return;
    // Same order as for the title font: shown at once, then stored as text.
    MainWindowLook(main_).setTableFont(Font1);
    guarded(state_, [this] { state_.settings().writeText(settings::TableFont, FontToStr(Font1)); });
}

void Toptions::editbtn3Click()
{
    if (!runFontDialog())
        return;
    MainWindowLook(main_).setStatusBarFont(Font1);
    guarded(state_,
            [this] { state_.settings().writeText(settings::StatusBarFont, FontToStr(Font1)); });
}

// --- Colour schemes ----------------------------------------------------------

void Toptions::standart_selClick()
{
    selectScheme(QStringLiteral("standart"));
}

void Toptions::korvel_selClick()
{
    selectScheme(QStringLiteral("korvel"));
}

void Toptions::velmora_selClick()
{
    selectScheme(QStringLiteral("velmora"));
}

void Toptions::custom_selClick()
{
    selectScheme(QStringLiteral("custom"));
}

void Toptions::selectScheme(const QString& value)
{
    // An unknown name ends here, before any setting is written.
    const ColourScheme* scheme = findColourScheme(value);
    if (!scheme)
        return;
    guarded(state_, [&] {
        Query& data = main_.mainQuery();
        // Remembered before the activation sequence, so that the user's record can be made current
        // again afterwards; -1 stands for a closed query.
        const int record = data.isOpen() ? data.position() : -1;

        SettingsFile settings = state_.settings();
        // The settings come before the visible change. A refused write throws out of the step, so
        // ApplyScheme() and everything after it are skipped.
        settings.writeText(settings::Color, scheme->value);
        writeSchemeFonts(*scheme, settings);

        ApplyScheme(main_, state_, scheme->value);

        main_.ActivationSequence();
        // The program may have been ended during the activation sequence; then the main window is
        // left alone. The return leaves only this step, not selectScheme() itself.
        if (state_.ender && state_.ender->ended())
            return;
        main_.setPanelText(0, statusText());
        // Positions count from 1 here. The row count is checked because the query may now hold
        // fewer rows: a remembered 12 with 10 rows left is not restored. No move is made when the
        // record is already current.
        if (record > 0 && data.isOpen() && record <= data.rowCount() && data.position() != record)
            data.moveTo(record);
    });
}

void Toptions::coleditClick()
{
    // setChecked() runs the toggled handler before it returns, so the custom scheme is fully
    // applied by the next line. That run can also end the program, hence the test before the
    // editor opens.
    if (!custom_sel->isChecked())
        custom_sel->setChecked(true); // runs its action: the custom scheme
    if (state_.ender && state_.ender->ended())
        return;
    main_.editColourScheme();
}

// --- Confirmations, reminder, control, window mode ---------------------------

void Toptions::check_exitClick()
{
    if (!filling_)
        guarded(state_, [this] {
            // toggled arrives after the box has changed, so isChecked() is already the new state.
            state_.settings().writeSwitch(settings::ConfirmExit, check_exit->isChecked());
        });
}

void Toptions::check_delClick()
{
    if (!filling_)
        guarded(state_, [this] {
            state_.settings().writeSwitch(settings::ConfirmDelete, check_del->isChecked());
        });
}

void Toptions::check_remembersClick()
{
    if (!filling_)
        guarded(state_, [this] {
            state_.settings().writeSwitch(settings::RememberOnDateOff,
                                          check_remembers->isChecked());
        });
}

void Toptions::check_notifyClick()
{
    if (!filling_)
        guarded(state_, [this] {
            state_.settings().writeSwitch(settings::NotifyOverdue, check_notify->isChecked());
        });
}

void Toptions::redClick()
{
    guarded(state_, [this] {
        // The write comes first, so a refused write leaves the main window's double-click action
        // unchanged. setDoubleClick() has to be given the same choice that is stored here.
        state_.settings().writeText(settings::OnDblClick, QStringLiteral("edit"));
        setDoubleClick(true);
    });
}

void Toptions::comClick()
{
    guarded(state_, [this] {
        state_.settings().writeText(settings::OnDblClick, QStringLiteral("comment"));
        setDoubleClick(false);
    });
}

void Toptions::setDoubleClick(bool edits)
{
    main_.setDoubleClickAction(edits ? QStringLiteral("edit") : QStringLiteral("comment"));
}

void Toptions::windClick()
{
    // Only the setting is written; this handler does not change the window itself.
    guarded(state_,
            [this] { state_.settings().writeText(settings::Mode, QStringLiteral("windowed")); });
}

void Toptions::fullClick()
{
    guarded(state_,
            [this] { state_.settings().writeText(settings::Mode, QStringLiteral("fullscreen")); });
}

// --- Sizes, shortcuts, close -------------------------------------------------

void Toptions::colrstClick()
{
    // Without a grid the button does nothing. The widths are computed from the grid's width at the
    // moment of the click.
    if (CatalogueGrid* grid = main_.catalogueGrid())
        grid->setColumnWidths(resetColumnWidths(grid->width()));
}

ProgramShortcuts Toptions::shortcuts() const
{
    // Used for exists() and remove(), which look only at the file's path, so the plain theme name
    // is enough and no icon file is written.
    return ProgramShortcuts(shortcutFolders_, QCoreApplication::applicationFilePath(),
                            QStringLiteral("korvel"));
}

QString Toptions::programIconFile() const
{
    // The entries show the main window's own icon, kept as a file because a
    // desktop entry names its icon by a file or a theme name. Without the file
    // the entry falls back to the installed theme icon "korvel".
    const QString folder = shortcutFolders_.icons;
    // The tests run from left to right, so the folder is created only when a place for it is known
    // and the window has an icon to save.
    if (folder.isEmpty() || main_.widget().windowIcon().isNull() || !QDir().mkpath(folder))
        return QStringLiteral("korvel");
    QString file = QDir(folder).filePath(QStringLiteral("korvel.png"));
    // The file is written anew each time a shortcut is placed, so it follows the window's current
    // icon. A failed save falls back to the theme name as well.
    if (!main_.widget().windowIcon().pixmap(64, 64).save(file, "PNG"))
        return QStringLiteral("korvel");
    return file;
}

void Toptions::setShortcutFolders(const ShortcutFolders& folders)
{
    // The check boxes are not refreshed here; they show the state in the new folders the next time
    // FormActivate() runs.
    shortcutFolders_ = folders;
}

void Toptions::ondesktopClick()
{
    placeOrRemove(ondesktop, ShortcutPlace::Desktop);
}

void Toptions::inmenuClick()
{
    placeOrRemove(inmenu, ShortcutPlace::ApplicationsMenu);
}

void Toptions::placeOrRemove(QCheckBox* box, ShortcutPlace place)
{
    if (filling_)
        return;
    // Only placing an entry needs the icon file, so programIconFile() is called in this branch
    // alone. Removing an entry deletes the entry and leaves the icon file, which the other
    // shortcut may still name.
    if (box->isChecked())
        ProgramShortcuts(shortcutFolders_, QCoreApplication::applicationFilePath(),
                         programIconFile())
            .place(place);
    else
        shortcuts().remove(place);
}

void Toptions::closebtnClick()
{
    close();
}

std::array<int, schema::GridColumnCount> resetColumnWidths(int gridWidth)
{
    std::array<int, schema::GridColumnCount> widths{};
    // The divisor is a hundred times the real ratio, and multiplying first keeps its two decimals
    // in integer arithmetic. A grid 800 wide with a divisor of 250 gives 80000 / 250 = 320,
    // whereas dividing first would give 300. Fractions are cut off, and no divisor may be zero.
    for (int i = 0; i < schema::GridColumnCount; ++i)
        widths[i] = gridWidth * 100 / schema::GridColumns[i].widthDivisor;
    return widths;
}

} // namespace korvel
