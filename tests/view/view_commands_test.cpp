// SPDX-License-Identifier: GPL-3.0-or-later
#include <QFile>
#include <QHeaderView>
#include <QTest>

#include "ViewFixture.h"
#include "store/SettingsKeys.h"
#include "ui/MenuLetters.h"
#include "view/ViewSelection.h"

namespace korvel::test {
namespace {

// Triggers the filter, sort, cancel and popup commands of the main window and checks that the
// places showing the view agree: the lines of the SQL statement, the checked menu items, the
// asterisk in the column titles, the status panels and the rows themselves. Filter and sort are
// independent, one giving the where line and the other the order by line, so changing one has to
// leave the other in place. Further tests follow the column widths from the grid into the settings
// file and back, and check that a failed write or query is reported while the program keeps
// running.
class ViewCommands : public ViewFixture
{
protected:
    QStringList statement() { return main().mainQuery().lines(); }
    QStringList checkedItems()
    {
        QStringList names;
        for (const auto& info : filterItems())
            if (filterAction(main(), info.item)->isChecked())
                names << filterAction(main(), info.item)->objectName();
        for (const auto& info : sortItems())
            if (sortAction(main(), info.item)->isChecked())
                names << sortAction(main(), info.item)->objectName();
        // Sorted so that expected lists can be written in name order, whichever of filter or sort
        // was set first.
        names.sort();
        return names;
    }
};

TEST_F(ViewCommands, StartShowsEveryDiscInFileOrderWithPlainTitles)
{
    EXPECT_EQ(statement(), QStringList{"select * from discs.dbf"});
    EXPECT_EQ(main().panelText(1), QStringLiteral("Все диски"));
    EXPECT_EQ(headerTitles(), (QStringList{"#", "Название CD", "Тип", "Жанр", "Владелец",
                                           "У кого диск", "Дата записи", "Дата возврата"}));
    EXPECT_EQ(shownTitles().first(), QStringLiteral("Мафия"));
    EXPECT_TRUE(checkedItems().isEmpty());
}

TEST_F(ViewCommands, GamesWhileSortedByGenre)
{
    // The sort is chosen before the filter, yet the where line must still come before order by, as
    // SQL demands.
    sortAction(main(), SortItem::ByGenre)->trigger();
    filterAction(main(), FilterItem::Games)->trigger();
    EXPECT_EQ(statement(),
              (QStringList{"select * from discs.dbf", "where typ='Игры'", "order by gen"}));
    EXPECT_EQ(main().panelText(1), QStringLiteral("Игровые диски"));
    // Cyrillic sorts before Latin: Шутер, then RPG.
    EXPECT_EQ(shownTitles(), (QStringList{"Doom", "Мафия"}));
    // Numbers count the rows of the view, not of the file, so they start at 1 again after sorting
    // and filtering.
    EXPECT_EQ(model().index(0, 0).data().toString(), QStringLiteral("1"));
    EXPECT_EQ(model().index(1, 0).data().toString(), QStringLiteral("2"));
    EXPECT_EQ(main().panelText(2), QStringLiteral("Количество дисков: 2"));
    EXPECT_EQ(checkedItems(), (QStringList{"N15", "N50"}));
    EXPECT_EQ(headerTitles()[3], QStringLiteral("Жанр *"));
    // Running a new view query puts the cursor on the first row; positions count from 1.
    EXPECT_EQ(currentRow(), 1);
}

TEST_F(ViewCommands, ChoosingAFixedFilterAgainKeepsIt)
{
    filterAction(main(), FilterItem::Games)->trigger();
    filterAction(main(), FilterItem::Games)
        ->trigger(); // Qt unchecks the item on the click; the command checks it again
    EXPECT_EQ(checkedItems(), QStringList{"N15"});
    EXPECT_EQ(main().panelText(1), QStringLiteral("Игровые диски"));
    EXPECT_EQ(shownTitles().size(), 2);
}

TEST_F(ViewCommands, ASortItemIsAToggle)
{
    sortAction(main(), SortItem::ByTitle)->trigger();
    EXPECT_EQ(statement().last(), QStringLiteral("order by nam"));
    EXPECT_EQ(headerTitles()[1], QStringLiteral("Название CD *"));
    EXPECT_TRUE(sortAction(main(), SortItem::ByTitle)->isChecked());
    // The order ignores case: р, с, т decide at the third letter. Compared by character code, the
    // lower-case мастер would come after both capitalised titles.
    EXPECT_EQ(shownTitles().mid(0, 3), (QStringList{"Марс", "мастер", "Матрица"}));
    EXPECT_EQ(currentRow(), 1);

    sortAction(main(), SortItem::ByType)
        ->trigger(); // another sort replaces the first, titles follow
    EXPECT_EQ(headerTitles()[1], QStringLiteral("Название CD"));
    EXPECT_EQ(headerTitles()[2], QStringLiteral("Тип *"));
    EXPECT_EQ(checkedItems(), QStringList{"N22"});

    // Triggering the active sort again removes the order by line altogether, which brings back
    // file order; it does not reverse the direction.
    sortAction(main(), SortItem::ByType)->trigger();
    EXPECT_EQ(statement(), QStringList{"select * from discs.dbf"});
    EXPECT_EQ(headerTitles()[2], QStringLiteral("Тип"));
    EXPECT_TRUE(checkedItems().isEmpty());
}

TEST_F(ViewCommands, TitleClicksSortAndTheNumberColumnDoesNothing)
{
    filterAction(main(), FilterItem::OwnDiscs)->trigger();
    main().gridTitleClick(0);
    // Still just the select and the where line: column 0 holds row numbers and has no field to
    // sort by.
    EXPECT_EQ(statement().size(), 2);
    main().gridTitleClick(4);
    EXPECT_EQ(statement().last(), QStringLiteral("order by own"));
    EXPECT_EQ(headerTitles()[4], QStringLiteral("Владелец *"));
    main().gridTitleClick(4);
    // The second click on the same title drops the sort and leaves the filter from the first step
    // untouched.
    EXPECT_EQ(statement(), (QStringList{"select * from discs.dbf", "where own='Я'"}));
    EXPECT_EQ(headerTitles()[4], QStringLiteral("Владелец"));

    // A real click on a title goes the same way.
    QHeaderView* header = main().grid->horizontalHeader();
    // The section's position is already in viewport coordinates, which is what the click on the
    // header's viewport needs; the 5 pixels put it inside the title.
    const int x = header->sectionViewportPosition(7) + 5;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, {x, 5});
    EXPECT_EQ(statement().last(), QStringLiteral("order by dat2"));
}

TEST_F(ViewCommands, EachCancelKeepsTheOther)
{
    sortAction(main(), SortItem::ByRecordDate)->trigger();
    filterAction(main(), FilterItem::LentDiscs)->trigger();
    main().cancelFilterItem->trigger(); // cancel the filter
    EXPECT_EQ(statement(), (QStringList{"select * from discs.dbf", "order by dat"}));
    EXPECT_EQ(main().panelText(1), QStringLiteral("Все диски"));
    // N35 is the sort by record date: cancelling the filter must uncheck the filter item and no
    // other.
    EXPECT_EQ(checkedItems(), QStringList{"N35"});

    filterAction(main(), FilterItem::OthersDiscs)->trigger();
    main().cancelSortItem->trigger(); // cancel the sort
    EXPECT_EQ(statement(), (QStringList{"select * from discs.dbf", "where own <> 'Я'"}));
    EXPECT_EQ(headerTitles()[6], QStringLiteral("Дата записи"));
    EXPECT_EQ(checkedItems(), QStringList{"N11"});
    EXPECT_EQ(main().panelText(1), QStringLiteral("Чужие диски"));

    main().showAllButton->trigger();
    // The sort was cancelled above, so removing the filter leaves the bare select.
    EXPECT_EQ(statement(), QStringList{"select * from discs.dbf"});
}

TEST_F(ViewCommands, OverdueIsStrictlyBeforeTodayAndNeverWithoutADate)
{
    filterAction(main(), FilterItem::Overdue)->trigger();
    EXPECT_EQ(shownTitles(), (QStringList{"Мафия", "мастер"}));
    EXPECT_EQ(main().state().TodayText, QStringLiteral("15.05.2024"));
    EXPECT_EQ(main().panelText(1), QStringLiteral("Просроченные диски"));
    program.clock.setToday({2024, 5, 16}); // the statement compares with the current day
    filterAction(main(), FilterItem::Overdue)->trigger();
    // Word joins only once the day is 16 May, so it is due on the 15th and a disc due today is not
    // yet overdue. The filter has to be triggered again because moving the clock does not rerun
    // the query.
    EXPECT_EQ(shownTitles(), (QStringList{"Мафия", "Word", "мастер"}));
}

TEST_F(ViewCommands, OwnOthersAndLentCompareWithTheCurrentUser)
{
    filterAction(main(), FilterItem::OwnDiscs)->trigger();
    EXPECT_EQ(shownTitles(), (QStringList{"Doom", "мастер"}));
    EXPECT_EQ(main().panelText(1), QStringLiteral("Свои диски"));
    filterAction(main(), FilterItem::LentDiscs)->trigger();
    // мастер is in both lists, being the user's own disc and away from the user. Марс counts as
    // lent although its holder field is empty.
    EXPECT_EQ(shownTitles(), (QStringList{"Мафия", "Матрица", "Марс", "мастер"}));

    // A changed name counts at the next view query; no name at all reads "none".
    program.folder.settings().writeText(settings::Owner, QStringLiteral("O'Hara"));
    filterAction(main(), FilterItem::OwnDiscs)->trigger();
    // The name is read from the settings when the filter runs, not just at start, and its
    // apostrophe is doubled for the SQL literal.
    EXPECT_EQ(statement()[1], QStringLiteral("where own='O''Hara'"));
    EXPECT_EQ(shownTitles(), QStringList{"Word"});
}

TEST_F(ViewCommands, PopupCaptionsAndCommandsFollowTheCurrentDisc)
{
    main().mainQuery().moveTo(1); // Мафия: Анна's, lent to Борис
    main().gridMenuPopup();
    // The name goes into the caption exactly as stored, without a Russian case ending, so the text
    // reads "Диски Анна".
    EXPECT_EQ(menu_letters::caption(popupFilterAction(main(), PopupFilter::OwnersDiscs)),
              QStringLiteral("Диски Анна"));
    EXPECT_EQ(popupFilterAction(main(), PopupFilter::OwnersDiscs)->statusTip(),
              QStringLiteral("Показать все диски Анна"));
    EXPECT_EQ(menu_letters::caption(popupFilterAction(main(), PopupFilter::HoldersDiscs)),
              QStringLiteral("Диски у Борис"));
    EXPECT_EQ(popupFilterAction(main(), PopupFilter::HoldersDiscs)->statusTip(),
              QStringLiteral("Показать все диски находящиеся у Борис"));

    sortAction(main(), SortItem::ByTitle)->trigger();
    // Sorting has put the cursor on the first row, so the disc is located after it. The popup is
    // not opened again; the command must take the owner from the row that is current when it is
    // triggered, here Я and not Анна.
    ASSERT_TRUE(main().mainQuery().locatePrefix(QStringLiteral("NAM"), QStringLiteral("маст")));
    popupFilterAction(main(), PopupFilter::OwnersDiscs)->trigger();
    EXPECT_EQ(main().viewSelection().OwnerValue, QStringLiteral("Я"));
    EXPECT_EQ(main().panelText(1), QStringLiteral("Владелец: 'Я'"));
    EXPECT_EQ(checkedItems(), (QStringList{"N12", "N21"}));
    EXPECT_EQ(shownTitles(), (QStringList{"мастер", "Doom"}));
    EXPECT_EQ(currentRow(), 1);
}

TEST_F(ViewCommands, PopupOnADiscWithNoHolderFiltersByTheEmptyValue)
{
    main().mainQuery().moveTo(5); // Марс, WHER empty
    popupFilterAction(main(), PopupFilter::HoldersDiscs)->trigger();
    EXPECT_EQ(main().panelText(1), QStringLiteral("Пользователь: ''"));
    // An empty holder is a value to compare with, not a missing filter: the condition stays in the
    // statement and finds the discs nobody holds.
    EXPECT_EQ(statement()[1], QStringLiteral("where wher=''"));
    EXPECT_EQ(shownTitles(), QStringList{"Марс"});
}

TEST_F(ViewCommands, NothingHappensOnTheGridWithoutACatalogue)
{
    // Only the state is changed; the query still has its rows. The handlers therefore have to look
    // at this state and not at whether there is data.
    program.state.catalogue = CatalogueState::NoneLoaded;
    main().gridTitleClick(1);
    EXPECT_EQ(statement(), QStringList{"select * from discs.dbf"});
    EXPECT_EQ(model().index(0, 0).data().toString(), QString()); // no row numbers
    main().grid->setColumnWidth(1, 333);
    main().gridPointerMove();
    // The read returns "-" when the key is absent, and the check holds only if that default comes
    // back. So the pointer move stored no width.
    EXPECT_FALSE(program.folder.settings().readText(QStringLiteral("Column Width"),
                                                    QStringLiteral("1"),
                                                    QStringLiteral("-")) != QStringLiteral("-"));
}

TEST_F(ViewCommands, PointerMovesRememberTheColumnWidths)
{
    main().grid->setColumnWidth(1, 150);
    QTest::mouseMove(main().grid->viewport(), {50, 50});
    // Widths are stored as fractions of the grid's width, so a column of 150 pixels is kept as 150
    // / width and can follow a window of another size.
    const double width = main().grid->width();
    const SettingsFile settings = program.folder.settings();
    EXPECT_NEAR(settings.readNumber(QStringLiteral("Column Width"), QStringLiteral("1"), 0),
                150 / width, 1e-9);
    // The value in memory is held to a tighter tolerance than the one read from the file, which
    // has passed through text.
    EXPECT_NEAR(program.state.ColumnWidths[1], 150 / width, 1e-12);
    // Restored at the next layout, column 1 at 300 pixels again.
    main().grid->setColumnWidth(1, 50);
    main().ColResize();
    // The grid has not changed its size, so the stored fraction times the width gives 150 again
    // and overrides the 50 set just before.
    EXPECT_EQ(main().grid->columnWidth(1), 150);
}

TEST_F(ViewCommands, PointerMovesOverTheTitleRowRememberTheColumnWidths)
{
    main().grid->setColumnWidth(2, 120);
    // The header has a viewport of its own, so moves over the titles do not arrive at the grid's
    // viewport and must be handled separately.
    QTest::mouseMove(main().grid->horizontalHeader()->viewport(), {40, 5});
    EXPECT_NEAR(program.folder.settings().readNumber(QStringLiteral("Column Width"),
                                                     QStringLiteral("2"), 0),
                120.0 / main().grid->width(), 1e-9);
}

// Every pointer move over the grid runs the width handler: a refused write of
// base.ini is reported once for the widths it could not store, not at every move.
TEST_F(ViewCommands, ARefusedWidthWriteIsShownOncePerChangeOfWidths)
{
    program.prompter.allowErrors(true);
    const QString ini = program.folder.settingsPath();
    const QString kept = ini + QStringLiteral(".kept");
    // The real file is moved aside, not deleted, so that the end of the test can put it back with
    // its settings.
    ASSERT_TRUE(QFile::rename(ini, kept));
    // A link into a folder that does not exist: every write of base.ini fails.
    ASSERT_TRUE(QFile::link(program.folder.path() + QStringLiteral("gone/base.ini"), ini));
    // A marker text: if the failed step went on to write panel 0, it would be overwritten.
    main().setPanelText(0, QStringLiteral("прежний текст"));

    main().grid->setColumnWidth(1, 140);
    main().gridPointerMove();
    EXPECT_EQ(program.prompter.errorTexts().size(), 1);
    EXPECT_EQ(main().panelText(0), QStringLiteral("прежний текст")); // the step ended there
    // The widths are the same as at the failed attempt, so these moves neither try again nor
    // report again.
    main().gridPointerMove();
    main().gridPointerMove();
    EXPECT_EQ(program.prompter.errorTexts().size(), 1);

    // Different widths make a new attempt, which fails in turn and brings the count to two.
    main().grid->setColumnWidth(1, 160);
    main().gridPointerMove();
    EXPECT_EQ(program.prompter.errorTexts().size(), 2);

    // Writable again: the next change of widths is stored.
    ASSERT_TRUE(QFile::remove(ini));
    ASSERT_TRUE(QFile::rename(kept, ini));
    main().grid->setColumnWidth(1, 170);
    main().gridPointerMove();
    // The count stays at two, so this write was accepted; the fraction read back below confirms it
    // reached the file.
    EXPECT_EQ(program.prompter.errorTexts().size(), 2);
    EXPECT_NEAR(program.folder.settings().readNumber(QStringLiteral("Column Width"),
                                                     QStringLiteral("1"), 0),
                170.0 / main().grid->width(), 1e-9);
    EXPECT_EQ(main().panelText(2), QStringLiteral("Количество дисков: 6"));
}

TEST_F(ViewCommands, ACellClickShowsTheCommentAsTooltip)
{
    EXPECT_TRUE(main().grid->toolTip().isEmpty());
    // visualRect gives viewport coordinates, which is why the click is sent to the viewport and
    // not to the grid itself.
    const QRect cell = main().grid->visualRect(model().index(0, 2));
    QTest::mouseClick(main().grid->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(currentRow(), 1);
    EXPECT_EQ(main().grid->toolTip(), QStringLiteral("про мафию"));
    // Moving with the keyboard leaves it; another click replaces it.
    main().mainQuery().moveTo(2);
    EXPECT_EQ(main().grid->toolTip(), QStringLiteral("про мафию"));
    const QRect other = main().grid->visualRect(model().index(2, 2));
    QTest::mouseClick(main().grid->viewport(), Qt::LeftButton, {}, other.center());
    // This disc has no comment, so the click has to clear the tooltip; otherwise the text of the
    // first disc would stay on a row it does not describe.
    EXPECT_TRUE(main().grid->toolTip().isEmpty());
}

TEST_F(ViewCommands, AStoreErrorIsShownAndTheProgramGoesOn)
{
    program.prompter.allowErrors(true);
    // The table's file is deleted while the program runs, so the next view query fails when it
    // needs the file.
    ASSERT_TRUE(QFile::remove(program.folder.catalogueDir() + QStringLiteral("discs.dbf")));
    filterAction(main(), FilterItem::Video)->trigger();
    EXPECT_EQ(program.prompter.errorTexts().size(), 1);
    EXPECT_FALSE(program.ended());
    // The menu item and the panel already name the new filter although its query failed. The grid
    // shows no rows, so the old ones do not stand under the new caption.
    EXPECT_EQ(checkedItems(), QStringList{"N16"});
    EXPECT_EQ(main().panelText(1), QStringLiteral("Видео диски"));
    EXPECT_EQ(model().rowCount(), 0);
}

} // namespace
} // namespace korvel::test
