// SPDX-License-Identifier: GPL-3.0-or-later
// What a screen reader learns through Qt's accessibility interfaces: the panel
// buttons of the dialog chrome, the hidden keyboard buttons, the status bar, the
// grid, the credits, message boxes and every window's name.

#include <QAbstractSpinBox>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>

#include "info/Tabout.h"
#include "info/Thotkeys.h"
#include "info/Tupdater.h"
#include "prefs/Toptions.h"
#include "prefs/Ttheme_crt.h"
#include "records/TAdd.h"
#include "records/Tcomment.h"
#include "records/Tgiver.h"
#include "records/Tredact.h"
#include "shell/TSplashScreen.h"
#include "shell/Tmain.h"
#include "shell/Tstart.h"
#include "ui/ChromeDialog.h"
#include "ui/PanelButton.h"
#include "ui/PictureButton.h"
#include "ui/QtPrompter.h"
#include "ui/ScrollingCredits.h"
#include "view/ValuePicker.h"
#include "view/ViewFixture.h"

namespace korvel::test {
namespace {

// Asks Qt for the accessible interface of each control and compares its name, role, state and
// actions with what is on screen. The helpers below build on this one: it records a failure when
// Qt has no interface for an object but still returns the null, so callers that read further must
// check it. Presses go through the action interface and not through the mouse, and their effect is
// looked for only after the event loop has run. The tests start with single panels and menus, go
// on to whole windows, and end with the status bar and the grid.
QAccessibleInterface* accessibleOf(QObject* object)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(object);
    EXPECT_NE(iface, nullptr) << object->objectName().toStdString();
    return iface;
}

// An object without an interface gives an empty name, so the comparison in the test fails instead
// of crashing.
QString nameOf(QObject* object)
{
    QAccessibleInterface* iface = accessibleOf(object);
    return iface ? iface->text(QAccessible::Name) : QString();
}

// Controls that offer no actions may have no action interface at all; both cases give an empty
// list.
QStringList actionsOf(QAccessibleInterface* iface)
{
    QAccessibleActionInterface* actions = iface->actionInterface();
    return actions ? actions->actionNames() : QStringList();
}

// The press is only queued by doAction, so the events are processed before returning and callers
// can check the result at once. A failed ASSERT leaves this helper but not the test that called
// it.
void press(QAccessibleInterface* iface)
{
    ASSERT_NE(iface->actionInterface(), nullptr);
    iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    processEvents();
}

// A dialog with two panels, one of them disabled, as the dialogs build theirs.
class PanelAccessibility : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dialog = std::make_unique<ChromeDialog>(QStringLiteral("Проба"), QSize(200, 100));
        ok = dialog->addPanel(QStringLiteral("okbtn"), QStringLiteral("OK"), {8, 58});
        back = dialog->addPanel(QStringLiteral("closebtn"), QStringLiteral("Назад"), {96, 58});
        back->setEnabled(false);
        // The colour is taken inside the click, because by the time the test could look the panel
        // may have changed again.
        QObject::connect(ok, &PanelButton::clicked, [this] {
            colourAtClick = ok->color();
            ++okClicks;
        });
        QObject::connect(back, &PanelButton::clicked, [this] { ++backClicks; });
        dialog->show();
        // The mouse test needs a window that is really on screen before it moves the pointer over
        // a panel.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    }

    std::unique_ptr<ChromeDialog> dialog;
    // Plain pointers to panels that live in the dialog, valid as long as it does.
    PanelButton* ok = nullptr;
    PanelButton* back = nullptr;
    QColor colourAtClick;
    int okClicks = 0;
    int backClicks = 0;
};

TEST_F(PanelAccessibility, APanelIsAPushButtonNamedByItsCaption)
{
    QAccessibleInterface* iface = accessibleOf(ok);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::PushButton);
    EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("OK"));
    EXPECT_FALSE(iface->state().disabled);
    // An enabled panel offers the press; the disabled one is checked separately and must not.
    EXPECT_TRUE(actionsOf(iface).contains(QAccessibleActionInterface::pressAction()));
    // Being disabled doesn't take the name away: a reader can still say which button it is.
    EXPECT_EQ(nameOf(back), QStringLiteral("Назад"));

    // The dialog lists the panels among its children, as a reader walks it.
    QStringList childNames;
    // Finding a panel by its object isn't enough, since a reader gets to it from the window
    // through the child list.
    QAccessibleInterface* window = accessibleOf(dialog.get());
    for (int i = 0; i < window->childCount(); ++i)
        childNames << window->child(i)->text(QAccessible::Name);
    EXPECT_TRUE(childNames.contains(QStringLiteral("OK")));
    EXPECT_TRUE(childNames.contains(QStringLiteral("Назад")));
}

TEST_F(PanelAccessibility, PressRunsTheClickWithItsColourStep)
{
    // The pointer lights the panel first, so the return to the resting colour can be seen.
    QTest::mouseMove(ok, {5, 5});
    ASSERT_TRUE(ok->isLit());
    QAccessibleInterface* iface = accessibleOf(ok);
    EXPECT_TRUE(iface->state().hotTracked);

    press(iface);
    EXPECT_EQ(okClicks, 1);
    EXPECT_EQ(colourAtClick, chrome::faceColor()); // back to rest before the action runs
    // The pointer hasn't moved away, yet the panel is unlit after the press, and the accessible
    // state agrees with it.
    EXPECT_FALSE(ok->isLit());
    EXPECT_FALSE(iface->state().hotTracked);
}

TEST_F(PanelAccessibility, ADisabledPanelSaysSoAndRefusesThePress)
{
    QAccessibleInterface* iface = accessibleOf(back);
    EXPECT_TRUE(iface->state().disabled);
    // The press isn't even listed, but a reader may ask for it all the same, so the call is made
    // anyway and must have no effect.
    EXPECT_FALSE(actionsOf(iface).contains(QAccessibleActionInterface::pressAction()));
    press(iface);
    EXPECT_EQ(backClicks, 0);

    // Disabled after the press was asked for, before it ran: still refused.
    back->setEnabled(true);
    EXPECT_FALSE(iface->state().disabled);
    // Called directly and not through press(), which would process the events and leave no moment
    // in which to disable the panel.
    iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    back->setEnabled(false);
    processEvents();
    EXPECT_EQ(backClicks, 0);

    back->setEnabled(true);
    press(iface);
    // Exactly one click: the panel works again once enabled, and the two refused presses weren't
    // kept for later.
    EXPECT_EQ(backClicks, 1);
}

TEST(ProgramAccessibility, TheHiddenKeyboardButtonsSpeakForTheirPanels)
{
    ProgramFixture program;
    program.createWindows();
    TAdd& add = *program.windows->add;
    Tredact& redact = *program.windows->redact;
    // In both windows the confirming button is the default one and answers to Return, while the
    // other answers to Esc.
    const struct
    {
        QPushButton* button;
        QString name;
        bool isDefault;
        QString key;
    } cases[] = {
        {add.addbutton, QStringLiteral("Добавить"), true, QStringLiteral("Return")},
        {add.backbutton, QStringLiteral("Назад"), false, QStringLiteral("Esc")},
        {redact.aplybutton, QStringLiteral("Применить"), true, QStringLiteral("Return")},
        {redact.cancelbutton, QStringLiteral("Отмена"), false, QStringLiteral("Esc")},
    };
    for (const auto& c : cases) {
        QAccessibleInterface* iface = accessibleOf(c.button);
        ASSERT_NE(iface, nullptr);
        EXPECT_EQ(iface->role(), QAccessible::PushButton) << c.name.toStdString();
        EXPECT_EQ(iface->text(QAccessible::Name), c.name);
        EXPECT_EQ(iface->state().defaultButton, c.isDefault) << c.name.toStdString();
        EXPECT_TRUE(iface->state().focusable) << c.name.toStdString();
        // The key is read from the press action, which is where a reader finds the shortcut to
        // announce.
        EXPECT_EQ(iface->actionInterface()->keyBindingsForAction(
                      QAccessibleActionInterface::pressAction()),
                  QStringList{c.key});
    }

    // Pressing the hidden cancel button runs its panel's click.
    QSignalSpy backClicked(add.closebtn, &PanelButton::clicked);
    // The spy listens to the panel and the press goes to the button, so one click proves that the
    // two are connected.
    press(accessibleOf(add.backbutton));
    EXPECT_EQ(backClicked.count(), 1);
}

TEST(ProgramAccessibility, ADisabledDownloadButtonRefusesItsPress)
{
    ProgramFixture program;
    program.createWindows();
    Tupdater& updater = *program.windows->updater;
    // The test relies on the button being disabled in a newly created window; if that changed, the
    // refusal below would mean nothing.
    ASSERT_FALSE(updater.loadbtn->isEnabled());
    QSignalSpy clicked(updater.loadbtn, &PanelButton::clicked);

    QAccessibleInterface* iface = accessibleOf(updater.loadbtn);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("Загрузить"));
    EXPECT_TRUE(iface->state().disabled);
    press(iface);
    EXPECT_EQ(clicked.count(), 0);
    // Besides the missing click, no address may have been opened.
    EXPECT_TRUE(program.urls.urls.empty());
}

// A menu command answers the screen reader's press first and runs right after,
// so one that opens a modal dialog does not hold the reader until it closes.
TEST(MenuAccessibility, AMenuItemRunsItsCommandAfterThePressReturns)
{
    QMenuBar bar;
    QMenu* file = bar.addMenu(QStringLiteral("Файл"));
    QAction* name = file->addAction(QStringLiteral("Выбрать имя"));
    // The separator counts as a child of the menu, so the entries below have the indexes 0 to 3,
    // with the separator at 1.
    file->addSeparator();
    QAction* clear = file->addAction(QStringLiteral("Очистить базу"));
    clear->setEnabled(false);
    QAction* sort = file->addAction(QStringLiteral("По названию"));
    sort->setCheckable(true);
    sort->setShortcut(QKeySequence(Qt::Key_F5));
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));

    // The interface is asked for on the action of the title in the bar, not on the menu widget;
    // the menu appears as its only child.
    QAccessibleInterface* menuItem = accessibleOf(bar.actions().first());
    ASSERT_NE(menuItem, nullptr);
    EXPECT_EQ(menuItem->role(), QAccessible::MenuItem);
    EXPECT_EQ(menuItem->text(QAccessible::Name), QStringLiteral("Файл"));
    // A title opens its menu and does nothing else, so a press isn't offered.
    EXPECT_EQ(actionsOf(menuItem), QStringList{QAccessibleActionInterface::showMenuAction()});
    ASSERT_EQ(menuItem->childCount(), 1);
    QAccessibleInterface* menu = menuItem->child(0);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->object(), file);
    ASSERT_EQ(menu->childCount(), 4);

    QAccessibleInterface* item = menu->child(0);
    EXPECT_EQ(item->object(), name);
    EXPECT_EQ(item->role(), QAccessible::MenuItem);
    EXPECT_EQ(item->text(QAccessible::Name), QStringLiteral("Выбрать имя"));
    EXPECT_EQ(item->parent()->object(), file);
    // Counted twice: still zero right after the press returns, and one once the events have run. A
    // count of one too early would mean that the command holds up the reader.
    QSignalSpy triggered(name, &QAction::triggered);
    item->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(triggered.count(), 0) << "the command ran inside the press";
    processEvents();
    EXPECT_EQ(triggered.count(), 1);

    EXPECT_EQ(menu->child(1)->role(), QAccessible::Separator);
    // A separator has a place in the list but nothing to activate.
    EXPECT_TRUE(actionsOf(menu->child(1)).isEmpty());

    QAccessibleInterface* disabled = menu->child(2);
    EXPECT_TRUE(disabled->state().disabled);
    // A disabled entry offers no actions, and one asked for regardless must not reach the command
    // even after the events have run.
    EXPECT_TRUE(actionsOf(disabled).isEmpty());
    QSignalSpy clearTriggered(clear, &QAction::triggered);
    disabled->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    processEvents();
    EXPECT_EQ(clearTriggered.count(), 0);

    QAccessibleInterface* check = menu->child(3);
    EXPECT_TRUE(check->state().checkable);
    EXPECT_FALSE(check->state().checked);
    EXPECT_EQ(check->text(QAccessible::Accelerator), QKeySequence(Qt::Key_F5).toString());
    // For a checkable entry the press toggles the tick, which is again visible only after the
    // events.
    check->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    processEvents();
    EXPECT_TRUE(check->state().checked);
}

TEST(ProgramAccessibility, TheCreditsReadTheirLinesAndPressStopsThem)
{
    ProgramFixture program;
    program.createWindows();
    ScrollingCredits* credits = program.windows->about->Credits1;
    // The leading "&b" is formatting and must not be read aloud. Lines are joined by line breaks,
    // so the empty last line shows up as a break at the end of the name.
    credits->setLines(
        {QStringLiteral("&bKorvel"), QStringLiteral("Каталог дисков"), QStringLiteral("")});
    QAccessibleInterface* iface = accessibleOf(credits);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::StaticText);
    EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("Korvel\nКаталог дисков\n"));

    // Sets a known state first, because the press toggles: the first one stops the movement and
    // the second starts it again.
    credits->setAnimate(true);
    press(iface);
    EXPECT_FALSE(credits->animate());
    press(iface);
    EXPECT_TRUE(credits->animate());
    credits->setAnimate(false);
}

TEST(ProgramAccessibility, EveryWindowIsNamedByItsCaption)
{
    ProgramFixture program;
    program.createWindows();
    // Created here because it isn't among the program's windows; existing is enough to be listed
    // with the top-level widgets.
    TSplashScreen splash;

    int windows = 0;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        // Menus, tooltips and pop-ups are top-level widgets too, but have no caption to be named
        // by.
        if (qobject_cast<QMenu*>(widget) || widget->windowType() == Qt::ToolTip ||
            widget->windowType() == Qt::Popup)
            continue;
        ++windows;
        const QString caption = widget->windowTitle();
        EXPECT_FALSE(caption.isEmpty()) << widget->metaObject()->className();
        EXPECT_EQ(nameOf(widget), caption) << widget->metaObject()->className();
    }
    // A lower bound, so that the loop can't pass merely because few windows were found.
    EXPECT_GE(windows, 19); // the main window, its seventeen dialogs and windows, the splash
}

TEST(ProgramAccessibility, AMessageBoxReadsItsCaptionAndText)
{
    QtPrompter prompter;
    QString name;
    QString text;
    // Registered before the message is shown, because message() doesn't return until the box is
    // closed. The strings are copied out while the box still exists.
    whenModal([&](QWidget* box) {
        QAccessibleInterface* iface = accessibleOf(box);
        name = iface->text(QAccessible::Name);
        // The text as a reader finds it: the box's own value or one of its labels.
        text = iface->text(QAccessible::Value);
        for (int i = 0; i < iface->childCount(); ++i)
            if (iface->child(i)->role() == QAccessible::StaticText)
                text += QLatin1Char('|') + iface->child(i)->text(QAccessible::Name);
        // Closes the box; without this the call below would wait forever.
        static_cast<QMessageBox*>(box)->accept();
    });
    prompter.message(QStringLiteral("Авторизация"), QStringLiteral("Вы не указали свое имя."),
                     MessageIcon::Warning, MessageButtons::Ok);
    EXPECT_EQ(name, QStringLiteral("Авторизация"));
    // The value and the labels were joined with "|", so the sentence is searched for and not
    // compared as a whole.
    EXPECT_TRUE(text.contains(QStringLiteral("Вы не указали свое имя."))) << text.toStdString();
}

// The controls a reader lands on, in the windows where each has a visible text
// that names it: its own text, its group box's title, its label or its panel.
TEST(ProgramAccessibility, EveryControlOfTheDialogsHasAName)
{
    ProgramFixture program;
    program.createWindows();
    const Windows& w = *program.windows;
    const QList<QWidget*> windows{
        w.add.get(),     w.redact.get(),  w.giver.get(),    w.options.get(), w.about.get(),
        w.hotkeys.get(), w.selUser.get(), w.selOwn.get(),   w.selTyp.get(),  w.selDat.get(),
        w.selDat2.get(), w.selGen.get(),  w.themeCrt.get(), w.start.get(),   w.comment.get(),
        w.updater.get(), w.main.get()};
    int controls = 0;
    for (QWidget* window : windows) {
        for (QWidget* control : window->findChildren<QWidget*>()) {
            // The edit field inside a combo box or a spin box is a part of it; the outer control
            // is the one that needs the name.
            const bool inner = qobject_cast<QComboBox*>(control->parentWidget()) ||
                               qobject_cast<QAbstractSpinBox*>(control->parentWidget());
            // The kinds of control a user operates. Labels, frames and other containers are passed
            // over.
            const bool reached =
                qobject_cast<QAbstractButton*>(control) || qobject_cast<QComboBox*>(control) ||
                qobject_cast<QAbstractSpinBox*>(control) ||
                qobject_cast<QPlainTextEdit*>(control) || qobject_cast<QLineEdit*>(control) ||
                qobject_cast<PanelButton*>(control) || qobject_cast<PictureButton*>(control);
            // Hidden controls (the comment holder, Qt's overflow buttons) are not
            // offered to a screen reader at all.
            // Qt's own helpers (the overflow buttons, the grid's corner) are left out.
            const bool qtsOwn = control->objectName().startsWith(QLatin1String("qt_")) ||
                                control->inherits("QTableCornerButton");
            // A panel that holds a hidden keyboard button is heard through that button.
            const bool keyboardHost = qobject_cast<PanelButton*>(control) &&
                                      control->findChild<QPushButton*>() != nullptr;
            // The windows aren't shown here, so visibility is asked relative to the window: only a
            // control that would stay hidden inside its opened window is skipped.
            if (!reached || inner || qtsOwn || keyboardHost || !control->isVisibleTo(window))
                continue;
            ++controls;
            EXPECT_FALSE(nameOf(control).isEmpty())
                << window->metaObject()->className() << " " << control->objectName().toStdString()
                << " " << control->metaObject()->className();
        }
    }
    // Keeps the loop honest: if the conditions above began to skip too much, there would be no
    // empty names and no failure either.
    EXPECT_GT(controls, 65); // the four panels of the hidden buttons are heard through them

    // A picker's field is named by the label above it; a picture by its hint.
    EXPECT_EQ(nameOf(w.selOwn->findChild<QComboBox*>(QStringLiteral("name"))),
              QStringLiteral("Выберите владельца:"));
    QAccessibleInterface* picture = accessibleOf(w.about->findChild<QWidget*>("Image2"));
    EXPECT_EQ(picture->role(), QAccessible::PushButton);
    EXPECT_EQ(picture->text(QAccessible::Name), QStringLiteral("Написать письмо автору"));
    // A picture acts as a button. Pressing this one hands over a single mail address, which the
    // fixture collects instead of opening.
    press(picture);
    ASSERT_EQ(program.urls.urls.size(), 1u);
    EXPECT_EQ(program.urls.urls.front().scheme(), QStringLiteral("mailto"));
}

// Adds nothing to the view fixture; its own name keeps the tests of the main window's bar and grid
// together.
class GridAccessibility : public ViewFixture
{
};

TEST_F(GridAccessibility, TheStatusBarReadsItsThreePanelsAfterAFilter)
{
    // The filter fills the second panel with its name and the third with the number of discs, so
    // all three have something to read.
    filterAction(main(), FilterItem::Games)->trigger(); // games
    ASSERT_EQ(main().panelText(1), QStringLiteral("Игровые диски"));
    ASSERT_EQ(main().panelText(2), QStringLiteral("Количество дисков: 2"));

    QAccessibleInterface* bar = accessibleOf(main().statusBar());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->role(), QAccessible::StatusBar);
    // Every child is read, not just the first three, so an extra or nameless child in the bar
    // fails the comparison as well.
    QStringList read;
    for (int i = 0; i < bar->childCount(); ++i)
        read << bar->child(i)->text(QAccessible::Name);
    QStringList shown;
    for (int i = 0; i < 3; ++i) {
        // An empty panel would match an empty name and prove nothing.
        ASSERT_FALSE(main().panelText(i).isEmpty()) << i;
        shown << main().panelText(i);
    }
    EXPECT_EQ(read, shown);
}

TEST_F(GridAccessibility, TheGridReadsTitlesMarksIncludedAndCellsWithRowNumbers)
{
    filterAction(main(), FilterItem::Games)->trigger(); // games
    // Sorting puts the mark after the column's title, and the reader has to hear it too.
    sortAction(main(), SortItem::ByGenre)->trigger();   // sorted by genre: "Жанр *"

    QAccessibleInterface* grid = accessibleOf(main().grid);
    ASSERT_NE(grid, nullptr);
    QAccessibleTableInterface* table = grid->tableInterface();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->rowCount(), 2);
    EXPECT_EQ(table->columnCount(), 8);

    QStringList titles;
    for (int column = 0; column < 8; ++column) {
        // Headers are reached through a cell of the first row, the way a reader finds the title of
        // the cell it stands on. Each cell must have exactly one.
        QAccessibleInterface* cell = table->cellAt(0, column);
        ASSERT_NE(cell, nullptr);
        const QList<QAccessibleInterface*> headers =
            cell->tableCellInterface()->columnHeaderCells();
        ASSERT_EQ(headers.size(), 1) << column;
        titles << headers.first()->text(QAccessible::Name);
    }
    // Compared with the grid's own titles first; the two lines after it pin down the row number
    // column and the sort mark.
    EXPECT_EQ(titles, headerTitles());
    EXPECT_EQ(titles[0], QStringLiteral("#"));
    EXPECT_EQ(titles[3], QStringLiteral("Жанр *"));

    // Column 0 holds the row number counted from 1, while the interface counts rows from 0. In the
    // last column Doom has no date and must read as empty, while Мафия has one.
    const struct
    {
        int row, column;
        QString text;
    } cells[] = {
        {0, 0, QStringLiteral("1")},          {1, 0, QStringLiteral("2")},
        {0, 1, QStringLiteral("Doom")},       {1, 1, QStringLiteral("Мафия")},
        {0, 3, QStringLiteral("Шутер")},      {0, 7, QString()},
        {1, 7, QStringLiteral("14.05.2024")},
    };
    for (const auto& c : cells)
        EXPECT_EQ(table->cellAt(c.row, c.column)->text(QAccessible::Name), c.text)
            << c.row << "," << c.column;
}

} // namespace
} // namespace korvel::test
