// SPDX-License-Identifier: GPL-3.0-or-later
// The main window as designed: caption, size, tool bar, shortcuts, status panels.

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>
#include <gtest/gtest.h>
#include <numeric>

#include "shell/Tmain.h"
#include "store/SettingsFile.h"
#include "support/ProgramFixture.h"
#include "ui/MenuLetters.h"
#include "view/CatalogueGrid.h"
#include "view/ColumnLayout.h"

using namespace korvel;
using namespace korvel::test;

// Runs the real main window through ProgramFixture and compares what it shows with literal design
// values: pixel sizes, tool bar order, menu texts, shortcuts and column widths. Settings and
// catalogues go into the fixture's folder before start, so that the window comes up with them; the
// tests of shortcuts and menu items stop at createWindows, since the actions exist by then. The
// width tests change the window's size, let the event loop settle, and compare the grid's columns
// with fixed pixels or with widths recomputed from the stored fractions. menuLines flattens a menu
// into text, so one comparison covers a whole menu.
TEST(MainWindow, CaptionSizeAndToolBarOrder)
{
    ProgramFixture program;
    program.folder.settings().writeText(QStringLiteral("KORVEL CONFIG"), QStringLiteral("Owner"),
                                        QStringLiteral("Я")); // no catalogue: the not-found path
    program.prompter.allowErrors(false);
    program.start();
    Tmain& m = program.main();

    EXPECT_EQ(m.windowTitle(), QStringLiteral("Korvel - Каталог дисков"));
    EXPECT_EQ(m.width(), 917);
    // The design height of 460 leaves out the menu bar, whose height depends on font and style, so
    // that part is taken off before comparing.
    EXPECT_EQ(m.height() - m.menuBar()->height(), 460);
    EXPECT_EQ(m.toolBar->height(), 24);
    EXPECT_EQ(m.panelBar->height(), 19);

    QStringList order;
    // Each action becomes one word, so a moved button or a lost separator shows up in a single
    // readable comparison. The search field is recognised by its action pointer and written as
    // finder; the others go by objectName, so renaming an action object changes this list too.
    for (QAction* action : m.toolBar->actions())
        order << (action->isSeparator()           ? QStringLiteral("-")
                  : action == m.searchFieldAction ? QStringLiteral("finder")
                                                  : action->objectName());
    EXPECT_EQ(order.join(QLatin1Char(' ')),
              QStringLiteral("load save - addcd delcd - givecd returncd - showall - editcd - "
                             "search finder - opt - quitcd"));
    // widgetForAction gives the button the bar made for an action and null for an action the bar
    // does not hold, so addButton has to be in the bar for this line to run.
    EXPECT_EQ(m.toolBar->widgetForAction(m.addButton)->width(), 50);
    EXPECT_EQ(m.searchField->width(), 1);

    QStringList menus;
    for (QAction* action : m.menuBar()->actions())
        menus << menu_letters::caption(action);
    // The captions come without their accelerator marks, so a menu may get another letter without
    // a change here.
    EXPECT_EQ(menus.join(QLatin1Char('|')),
              QStringLiteral("Файл|Диск|Упорядочить|Отбор|Поиск|Настройки|?"));
}

TEST(MainWindow, Shortcuts)
{
    ProgramFixture program;
    program.createWindows();
    Tmain& m = program.main();
    // A shortcut is checked only if it has a row here, so a new one needs its own. The filter
    // items are looked up by their FilterItem value, the others are members of the window.
    const std::pair<QAction*, QKeySequence> keys[] = {
        {m.exitItem, QKeySequence(Qt::Key_F10)},
        {m.addItem, QKeySequence(QStringLiteral("Ctrl+A"))},
        {m.deleteItem, QKeySequence(QStringLiteral("Ctrl+D"))},
        {m.editItem, QKeySequence(QStringLiteral("Ctrl+E"))},
        {m.giveItem, QKeySequence(QStringLiteral("Ctrl+G"))},
        {m.returnItem, QKeySequence(QStringLiteral("Ctrl+B"))},
        {filterAction(m, FilterItem::OwnDiscs), QKeySequence(Qt::Key_F5)},
        {filterAction(m, FilterItem::OthersDiscs), QKeySequence(Qt::Key_F6)},
        {filterAction(m, FilterItem::LentDiscs), QKeySequence(Qt::Key_F7)},
        {filterAction(m, FilterItem::Overdue), QKeySequence(Qt::Key_F8)},
        {m.cancelFilterItem, QKeySequence(Qt::Key_F4)},
        {m.searchItem, QKeySequence(Qt::Key_F3)},
        {m.optionsItem, QKeySequence(Qt::Key_F2)},
        {m.helpPageItem, QKeySequence(Qt::Key_F1)},
    };
    // EXPECT lets the loop go on to the remaining rows after a mismatch, and the object name tells
    // which row failed.
    for (const auto& [action, key] : keys)
        EXPECT_EQ(action->shortcut(), key) << action->objectName().toStdString();
    EXPECT_EQ(menu_letters::caption(filterAction(m, FilterItem::OwnDiscs)),
              QStringLiteral("Cвои диски"));
    // The Latin C (U+0043) and the Cyrillic С (U+0421) look alike on screen, so the comparison
    // above does not show a reader which one is meant. Retyping the caption on a Russian keyboard
    // would change the letter and fail both checks.
    EXPECT_EQ(menu_letters::caption(filterAction(m, FilterItem::OwnDiscs)).at(0),
              QLatin1Char('C')); // the Latin capital C
}

TEST(MainWindow, ColResizeGivesTheDesignProportionsWithoutStoredWidths)
{
    ProgramFixture program;
    // The owner is stored but no Column Width entry, so the widths below come from the program's
    // own proportions.
    program.folder.settings().writeText(QStringLiteral("KORVEL CONFIG"), QStringLiteral("Owner"),
                                        QStringLiteral("Я"));
    program.start();
    Tmain& m = program.main();
    // The pixel numbers further down hold for a width of 917 only, so the test stops here if the
    // window or the grid came out different.
    ASSERT_EQ(m.panelBar->width(), 917);
    ASSERT_EQ(m.grid->width(), 917);
    m.ColResize();
    EXPECT_EQ(m.panel(0)->width(), 524);
    EXPECT_EQ(m.panel(1)->width(), 244);
    // The columns add up to 887, which leaves 30 of the grid's 917 pixels empty.
    EXPECT_EQ(m.grid->columnWidths(), (std::array<int, 8>{30, 231, 91, 91, 122, 122, 100, 100}));
}

// A window made wider than its design keeps the stored proportions: every
// column and both status panels grow with it, and the title column alone
// gives way where the stored fractions add up to more than the room.
TEST(MainWindow, AWiderWindowWidensEveryColumnAndPanelInProportion)
{
    // The fractions are kept as text because that is how they are written to the settings; columns
    // holds the pixels expected from them at a grid width of 1800.
    struct Case
    {
        QStringList fractions;
        std::array<int, 8> columns;
    };
    // In the first case each column is its fraction of 1800, such as 0.04 for 72 and 0.3 for 540;
    // the sum is 1764 and fits. In the second the fractions add up to 1.13: the title would take
    // 900, but the other columns keep 54 + 6 * 180 = 1134, so it is cut to 639 and the sum is
    // 1773, 27 short of the full width.
    const Case cases[] = {
        {{"0.04", "0.3", "0.1", "0.1", "0.12", "0.12", "0.1", "0.1"},
         {72, 540, 180, 180, 216, 216, 180, 180}},
        {{"0.03", "0.5", "0.1", "0.1", "0.1", "0.1", "0.1", "0.1"},
         {54, 639, 180, 180, 180, 180, 180, 180}},
    };
    for (const Case& c : cases) {
        // A new program for each case, so that the widths of one case cannot reach the next
        // through the settings or the window.
        ProgramFixture program;
        SettingsFile settings = program.folder.settings();
        settings.writeText(QStringLiteral("KORVEL CONFIG"), QStringLiteral("Owner"),
                           QStringLiteral("Я"));
        // The keys are the column numbers 0 to 7. They are written before start, so that the
        // window finds them when it first lays out the grid.
        for (int column = 0; column < 8; ++column)
            settings.writeText(QStringLiteral("Column Width"), QString::number(column),
                               c.fractions[column]);
        program.start();
        Tmain& m = program.main();
        // Whatever the window has in width beyond the grid is kept: with both at 917 the new width
        // is 917 + 1800 - 917 = 1800.
        m.resize(m.width() + 1800 - m.grid->width(), m.height());
        // Lets layout requests and resize events still in the queue take effect before the widths
        // are read.
        QCoreApplication::processEvents();
        ASSERT_EQ(m.grid->width(), 1800);
        ASSERT_EQ(m.panelBar->width(), 1800);
        EXPECT_EQ(m.grid->columnWidths(), c.columns) << c.fractions.join(' ').toStdString();
        // The panels keep their share of the bar: 524 of 917 and 1028 of 1800 are both about 0.57,
        // and 244 of 917 and 480 of 1800 both about 0.27.
        EXPECT_EQ(m.panel(0)->width(), 1028);
        EXPECT_EQ(m.panel(1)->width(), 480);
    }
}

namespace {

// Every item of a menu, one line each: its name, caption, hint, shortcut and
// whether it carries a check mark; "-" for a separator; a sub-menu's items
// follow it, indented.
QStringList menuLines(const QMenu* menu, const QString& indent = {})
{
    QStringList lines;
    for (QAction* action : menu->actions()) {
        if (action->isSeparator()) {
            lines << indent + QStringLiteral("-");
            continue;
        }
        // The action that opens a sub-menu gives only its name and caption. The recursion adds two
        // blanks per level, so an item's depth can be read from its line.
        if (QMenu* sub = action->menu()) {
            lines << indent + sub->objectName() + QLatin1Char('|') + menu_letters::caption(action);
            lines << menuLines(sub, indent + QStringLiteral("  "));
            continue;
        }
        // join binds tighter than the plus, so the indent goes in front of the finished line.
        // Empty fields keep their bars: N44 has neither shortcut nor check mark and therefore ends
        // in two bars.
        lines << indent + QStringList{action->objectName(), menu_letters::caption(action),
                                      action->statusTip(), action->shortcut().toString(),
                                      action->isCheckable() ? QStringLiteral("check") : QString()}
                              .join(QLatin1Char('|'));
    }
    return lines;
}

} // namespace

TEST(MainWindow, SortFilterAndPopUpMenusItemByItem)
{
    ProgramFixture program;
    program.createWindows();
    Tmain& m = program.main();

    EXPECT_EQ(menu_letters::caption(m.sortMenu), QStringLiteral("Упорядочить"));
    // The lists are compared whole and character by character, so the order of items, the
    // separators and the blanks inside a hint count as well.
    EXPECT_EQ(menuLines(m.sortMenu),
              (QStringList{
                  "N21|По названию|Упорядочить диски по названию (в алфавитном порядке)||check",
                  "N22|По типу|Упорядочить диски по типу (в алфавитном порядке)||check",
                  "N50|По жанру|Упорядочить диски по жанру (в алфавитном порядке)||check",
                  "N34|По владельцу|Упорядочить диски по владельцу (в алфавитном порядке)||check",
                  "N70|По пользователю|Упорядочить диски по пользователю (в алфавитном "
                  "порядке)||check",
                  "N35|По дате записи|Упорядочить диски по дате записи (в алфавитном "
                  "порядке)||check",
                  "N71|По дате возврата|Упорядочить диски по дате возврата (в алфавитном "
                  "порядке)||check",
                  "-",
                  "N44|Отменить|Отменить упорядочивание||",
              }));

    EXPECT_EQ(menu_letters::caption(m.filterMenu), QStringLiteral("Отбор"));
    EXPECT_EQ(menuLines(m.filterMenu),
              (QStringList{
                  "N10|По владелецу",
                  "  N9|Cвои диски|Показать только свои диски|F5|check",
                  "  N11|Чужие диски|Показать все диски кроме своих|F6|check",
                  "  -",
                  "  N12|Выбрать владельца|Показать только диски выбранного владельца||check",
                  "N36|По пользователю",
                  "  J1|Отданные диски|Показать все отданные диски|F7|check",
                  "  -",
                  "  N37|Выбрать пользователя|Показать только диски находящиеся у выбранного "
                  "пользователя||check",
                  "N13|По типу и жанру",
                  "  N15|Игры|Показать только Игровые диски||check",
                  "  N14|Софт|Показать только диски с софтом||check",
                  "  N16|Видео|Показать только диски с видео||check",
                  "  N17|Музыка|Показать только музыкальные (MP3/WMA) диски||check",
                  "  CD1|Аудио CD|Показать только Аудио диски||check",
                  "  -",
                  "  N33|Выбрать тип|Показать только диски выбранного типа||check",
                  "  N48|Выбрать жанр|Показать только диски выбранного жанра||check",
                  "N18|По дате",
                  "  N68|Просроченные диски|Показать все диски, дата возврата которых меньше "
                  "текущей|F8|check",
                  "  -",
                  "  N19|Выбрать дату записи|Показать только диски с выбранной датой изменения "
                  "записи||check",
                  "  N60|Выбрать дату возврата|Показать только диски с выбранной датой  "
                  "возврата||check",
                  "-",
                  "N23|Отменить|Показать полный список всех дисков|F4|",
              }));

    // The last two captions stand without a name because gridMenuPopup has not run here; once it
    // has, they carry the owner and the holder of the selected disc, as in "Диски у R&B".
    EXPECT_EQ(menuLines(m.gridMenu),
              (QStringList{
                  "N65|Комментарий|Просмотр комментария к выбранной записи||",
                  "-",
                  "N56|Редактировать|Редактировать запись||",
                  "-",
                  "N29|Отдать диск|Отдать диск на временное пользование||",
                  "N53|Вернуть диск|Вернуть диск владельцу||",
                  "N80|История выдачи диска|Показать, кому и когда отдавали выбранный диск||",
                  "-",
                  "N47|Диски|Показать все диски владельца данного диска||",
                  "N46|Диски у|Показать все диски находящиеся у пользователя данного диска||",
              }));
}

// In windowed mode the window opens at its design size, and its minimize and
// maximize buttons work: nothing fixes its size, so maximizing fills the
// screen and restoring gives the design size back.
TEST(MainWindow, WindowedModeOpensAtTheDesignSizeAndCanBeMaximized)
{
    ProgramFixture program;
    program.folder.createCatalogue(QStringLiteral("discs.dbf"));
    program.folder.useCatalogue(QStringLiteral("discs.dbf"));
    program.start();
    Tmain& m = program.main();
    ASSERT_TRUE(program.state.loaded());
    const QSize design(917, m.menuBar()->height() + 460);
    EXPECT_EQ(m.size(), design);
    EXPECT_TRUE(m.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_TRUE(m.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    // Equal minimum and maximum sizes are how Qt expresses a window of fixed size, which could not
    // be maximized.
    EXPECT_NE(m.minimumSize(), m.maximumSize());

    // The available geometry leaves out task bars and docked panels, which a maximized window does
    // not cover.
    const QSize screen = m.screen()->availableGeometry().size();
    m.showMaximized();
    // The window system may carry out the change some time after the call, so the size is polled.
    // The frame is measured because the title bar counts towards the screen area, while size()
    // leaves it out.
    EXPECT_TRUE(waitUntil([&] { return m.frameGeometry().size() == screen; }))
        << m.frameGeometry().width() << "x" << m.frameGeometry().height() << " on "
        << screen.width() << "x" << screen.height();
    m.showNormal();
    EXPECT_TRUE(waitUntil([&] { return m.size() == design; })) << m.width() << "x" << m.height();
}

namespace {

int sumOf(const std::array<int, 8>& widths)
{
    return std::accumulate(widths.begin(), widths.end(), 0);
}

} // namespace

TEST(MainWindow, TheColumnsShareTheWindowsWidthAfterEveryResize)
{
    ProgramFixture program;
    program.startOnOneDisc();
    Tmain& m = program.main();
    // The stored fractions over the grid's width as it is now, and no column
    // leaves more than the border and scroll bar's room empty.
    const auto expectShared = [&] {
        // Read anew at each call, so a check made after the pointer has moved sees whatever that
        // movement stored.
        const ColumnFractions stored = readColumnFractions(program.folder.settings());
        const auto shown = m.grid->columnWidths();
        const auto expected = columnWidthsFor(m.grid->width(), stored);
        // The number column may grow to its widest row number, at the title's cost.
        EXPECT_EQ(sumOf(shown), sumOf(expected));
        // Columns 0 and 1 are left out because they may trade width: if the number column grew
        // from 30 to 38, the title would go from 231 to 223 and the sum would stay the same.
        EXPECT_TRUE(std::equal(shown.begin() + 2, shown.end(), expected.begin() + 2));
        // A lower bound that does not depend on columnWidthsFor: at 917 pixels at least 871.15
        // must be filled, which the design widths with their 887 satisfy.
        EXPECT_GE(sumOf(shown), m.grid->width() * 0.95);
    };
    expectShared();

    // Two sizes wider than the design's 917 and one narrower, in one running window, so each step
    // starts from the widths the previous one left.
    for (const QSize size : {QSize(1024, 700), QSize(1600, 900), QSize(700, 500)}) {
        SCOPED_TRACE(size.width());
        // A status text that changes just before: the window's layout is
        // still to be redone when the resize arrives.
        m.setPanelText(0, QStringLiteral("Загружена база данных %1").arg(size.width()));
        m.resize(size);
        QCoreApplication::processEvents();
        expectShared();
        // The pointer over the grid stores what it shows, not the old
        // window's widths over the new width.
        QMouseEvent move(QEvent::MouseMove, QPointF(40, 40),
                         m.grid->viewport()->mapToGlobal(QPointF(40, 40)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        // sendEvent delivers the event straight to the viewport before it returns, without moving
        // the real pointer.
        QCoreApplication::sendEvent(m.grid->viewport(), &move);
        QCoreApplication::processEvents();
        expectShared();
    }
    // expectShared measures against the grid's width of the moment, so the screen's size need not
    // be known.
    m.showMaximized();
    QCoreApplication::processEvents();
    expectShared();
}
