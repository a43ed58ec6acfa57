// SPDX-License-Identifier: GPL-3.0-or-later
#include <QRegularExpression>
#include <algorithm>
#include <gtest/gtest.h>
#include <set>

#include "store/CatalogueStatements.h"
#include "store/engine/ShortDate.h"
#include "store/engine/StoreError.h"
#include "view/ViewSelection.h"

namespace korvel {
namespace {

// Turns filter and sort choices into catalogue queries and captions, then compares the results
// with exact expected text. Most tests fill a ViewSelection, pass it to buildViewQuery and look at
// the statement lines, the pd parameter or todayText. The fixture fixes the short date format and
// the current day, because both end up in the expected strings. The remaining tests hold the
// filter and sort tables against the schema's columns and the list of filter types, so the tables
// cannot drift apart unnoticed.
class ViewSelectionTest : public ::testing::Test
{
protected:
    // Chosen dates are read and today is written in this format, so it must be set before a test
    // builds a query.
    void SetUp() override { ShortDate::setFormatForTesting(QStringLiteral("dd.MM.yyyy")); }
    // gtest also runs this after a failed ASSERT, so the override is replaced before the plain
    // TEST cases below run.
    void TearDown() override { ShortDate::setFormatForTesting(QString()); }

    // Keeps only the statement lines; tests that need pd or todayText call buildViewQuery
    // themselves.
    QStringList lines(const ViewSelection& selection, const QString& owner = QStringLiteral("Я"))
    {
        return buildViewQuery(selection, QStringLiteral("discs.dbf"), owner, today).statement.lines;
    }

    const QDate today{2024, 5, 15};
};

struct Combination
{
    // An empty filter yields no where line and an empty sort no order by line.
    std::optional<FilterItem> filter;
    std::optional<SortItem> sort;
    // The whole list is compared, so a missing, extra or misplaced line fails.
    QStringList expected;
};

TEST_F(ViewSelectionTest, StatementLinesForFilterAndSortCombinations)
{
    // The where line comes before order by: Games with ByGenre gives three lines, ByType without a
    // filter only two. Overdue is the one row whose where line holds :pd instead of a quoted
    // value.
    const std::vector<Combination> cases{
        {{}, {}, {"select * from discs.dbf"}},
        {FilterItem::Games,
         SortItem::ByGenre,
         {"select * from discs.dbf", "where typ='Игры'", "order by gen"}},
        {FilterItem::OwnDiscs, {}, {"select * from discs.dbf", "where own='Я'"}},
        {FilterItem::OthersDiscs,
         SortItem::ByTitle,
         {"select * from discs.dbf", "where own <> 'Я'", "order by nam"}},
        {FilterItem::LentDiscs, {}, {"select * from discs.dbf", "where wher <> 'Я'"}},
        {FilterItem::AudioCd,
         SortItem::ByReturnDate,
         {"select * from discs.dbf", "where typ='Аудио CD'", "order by dat2"}},
        {FilterItem::Software, {}, {"select * from discs.dbf", "where typ='Софт'"}},
        {FilterItem::Video, {}, {"select * from discs.dbf", "where typ='Видео'"}},
        {FilterItem::Music,
         SortItem::ByUser,
         {"select * from discs.dbf", "where typ='Музыка'", "order by wher"}},
        {FilterItem::Overdue,
         SortItem::ByOwner,
         {"select * from discs.dbf", "where dat2<:pd", "order by own"}},
        {{}, SortItem::ByType, {"select * from discs.dbf", "order by typ"}},
        {{}, SortItem::ByRecordDate, {"select * from discs.dbf", "order by dat"}},
    };
    for (const auto& c : cases) {
        ViewSelection selection;
        selection.filter = c.filter;
        selection.sort = c.sort;
        EXPECT_EQ(lines(selection), c.expected)
            << c.expected.join(QStringLiteral(" / ")).toStdString();
    }
}

TEST_F(ViewSelectionTest, ChosenValuesEnterTheStatementQuoted)
{
    // All values are set once and only the filter changes below, which shows that each Choose
    // filter picks its own value.
    ViewSelection selection;
    selection.OwnerValue = QStringLiteral("Анна");
    selection.UserValue = QStringLiteral("O'Hara");
    selection.TypeValue = QStringLiteral("Игры");
    selection.GenreValue = QString();
    selection.sort = SortItem::ByRecordDate;

    selection.filter = FilterItem::ChooseOwner;
    EXPECT_EQ(lines(selection),
              (QStringList{"select * from discs.dbf", "where own='Анна'", "order by dat"}));
    selection.filter = FilterItem::ChooseUser;
    // Index 1 is the where line, right after the select. The apostrophe is doubled, since a single
    // one would end the SQL literal after the O.
    EXPECT_EQ(lines(selection)[1], QStringLiteral("where wher='O''Hara'"));
    selection.filter = FilterItem::ChooseType;
    EXPECT_EQ(lines(selection)[1], QStringLiteral("where typ='Игры'"));
    selection.filter = FilterItem::ChooseGenre;
    // An empty genre still produces a comparison with an empty literal; the where line is not
    // dropped.
    EXPECT_EQ(lines(selection)[1], QStringLiteral("where gen=''"));
}

TEST_F(ViewSelectionTest, CurrentUserWithAnApostropheIsQuoted)
{
    ViewSelection selection;
    selection.filter = FilterItem::OwnDiscs;
    // The owner arrives as an argument rather than from the selection, yet needs the same quoting.
    EXPECT_EQ(lines(selection, QStringLiteral("O'Hara"))[1], QStringLiteral("where own='O''Hara'"));
}

TEST_F(ViewSelectionTest, OverdueComparesWithTodayAsText)
{
    ViewSelection selection;
    selection.filter = FilterItem::Overdue;
    const ViewQuery query =
        buildViewQuery(selection, QStringLiteral("d.dbf"), QStringLiteral("x"), today);
    // These two ASSERTs stop the test before an empty optional is dereferenced or std::get throws
    // on the wrong alternative.
    ASSERT_TRUE(query.statement.pd.has_value());
    ASSERT_TRUE(std::holds_alternative<QString>(*query.statement.pd));
    // Overdue binds today as text, so 2024-05-15 becomes 15.05.2024, whereas a chosen day is bound
    // as a QDate.
    EXPECT_EQ(std::get<QString>(*query.statement.pd), QStringLiteral("15.05.2024"));
    EXPECT_EQ(query.todayText, QStringLiteral("15.05.2024"));
}

TEST_F(ViewSelectionTest, DateFiltersPassTheChosenDayAsADate)
{
    ViewSelection selection;
    selection.RecordDateValue = QStringLiteral("01.05.2024");
    selection.ReturnDateValue = QStringLiteral("20.06.2024");

    selection.filter = FilterItem::ChooseRecordDate;
    ViewQuery query =
        buildViewQuery(selection, QStringLiteral("d.dbf"), QStringLiteral("x"), today);
    EXPECT_EQ(query.statement.lines[1], QStringLiteral("where dat=:pd"));
    ASSERT_TRUE(query.statement.pd && std::holds_alternative<QDate>(*query.statement.pd));
    EXPECT_EQ(std::get<QDate>(*query.statement.pd), QDate(2024, 5, 1));
    // A chosen day leaves todayText empty; Overdue fills it.
    EXPECT_TRUE(query.todayText.isEmpty());

    selection.filter = FilterItem::ChooseReturnDate;
    query = buildViewQuery(selection, QStringLiteral("d.dbf"), QStringLiteral("x"), today);
    EXPECT_EQ(query.statement.lines[1], QStringLiteral("where dat2=:pd"));
    EXPECT_EQ(std::get<QDate>(*query.statement.pd), QDate(2024, 6, 20));

    // Both date values are still set here, but the Games line has no :pd, so pd must stay empty.
    selection.filter = FilterItem::Games;
    EXPECT_FALSE(buildViewQuery(selection, QStringLiteral("d.dbf"), QStringLiteral("x"), today)
                     .statement.pd);
}

TEST_F(ViewSelectionTest, AChosenTextThatIsNotADateIsAnError)
{
    ViewSelection selection;
    selection.filter = FilterItem::ChooseReturnDate;
    selection.ReturnDateValue = QStringLiteral("завтра");
    try {
        buildViewQuery(selection, QStringLiteral("d.dbf"), QStringLiteral("x"), today);
        // Reached only if the call did not throw, which would otherwise let the test pass
        // silently.
        ADD_FAILURE() << "no error";
    } catch (const StoreError& error) {
        EXPECT_EQ(error.text(),
                  QStringLiteral("Дата \"завтра\" не является датой в формате ДД.ММ.ГГГГ."));
    }
}

TEST_F(ViewSelectionTest, CaptionsForEveryFilter)
{
    ViewSelection selection;
    // Captions double the apostrophe just as the statement does, while chosen dates appear
    // unquoted.
    selection.OwnerValue = QStringLiteral("O'Hara");
    selection.UserValue = QString();
    selection.TypeValue = QStringLiteral("Игры");
    selection.GenreValue = QStringLiteral("RPG");
    selection.RecordDateValue = QStringLiteral("01.05.2024");
    selection.ReturnDateValue = QStringLiteral("20.06.2024");
    using F = FilterItem;
    const std::vector<std::pair<std::optional<FilterItem>, QString>> cases{
        {std::nullopt, "Все диски"},
        {F::Games, "Игровые диски"},
        {F::Software, "Диски с СОФТом"},
        {F::Video, "Видео диски"},
        {F::Music, "MP3/WMA диски"},
        {F::AudioCd, "Аудио диски"},
        {F::ChooseOwner, "Владелец: 'O''Hara'"},
        {F::ChooseUser, "Пользователь: ''"},
        {F::ChooseType, "Тип: 'Игры'"},
        {F::ChooseRecordDate, "Дата записи: 01.05.2024"},
        {F::ChooseReturnDate, "Дата возврата: 20.06.2024"},
        {F::ChooseGenre, "Жанр: 'RPG'"},
        {F::OwnDiscs, "Свои диски"},
        {F::OthersDiscs, "Чужие диски"},
        {F::LentDiscs, "Отданные диски"},
        {F::Overdue, "Просроченные диски"},
    };
    // The extra one is the row for no filter. A new filter item fails here until it gets its own
    // row.
    EXPECT_EQ(cases.size(), static_cast<std::size_t>(FilterItemCount) + 1);
    for (const auto& [item, caption] : cases) {
        selection.filter = item;
        EXPECT_EQ(filterCaption(selection), caption) << caption.toStdString();
    }
}

TEST_F(ViewSelectionTest, EveryFilterItemHasItsCaptionAndEverySortItsColumn)
{
    // The Latin letter looks the same as the Cyrillic one but is a different character, so
    // retyping the caption can break this.
    EXPECT_EQ(filterInfo(FilterItem::OwnDiscs).caption.at(0), QLatin1Char('C')); // Latin C
    // The two spaces before the last word are part of the expected text.
    EXPECT_EQ(filterInfo(FilterItem::ChooseReturnDate).hint,
              QStringLiteral("Показать только диски с выбранной датой  возврата"));
    for (int column = 1; column <= 7; ++column) {
        const auto item = sortItemForColumn(column);
        ASSERT_TRUE(item) << column;
        // Looking up an item by column and reading its column back must give the same number.
        EXPECT_EQ(sortInfo(*item).column, column);
        EXPECT_EQ(sortInfo(*item).markedTitle, plainTitles()[column] + QStringLiteral(" *"));
    }
    EXPECT_FALSE(sortItemForColumn(0));
    EXPECT_FALSE(sortItemForColumn(8));
}

// The sort items follow the schema's grid: each shown column orders by its
// own table column and marks its own title.
TEST(SortItems, EachShownColumnOrdersByItsOwnColumn)
{
    // Starts at 1 because column 0 has no sort item. The bound comes from the schema, so an added
    // grid column fails until it can be sorted.
    for (int column = 1; column < schema::GridColumnCount; ++column) {
        const auto item = sortItemForColumn(column);
        ASSERT_TRUE(item) << column;
        const schema::GridColumn& shown = schema::GridColumns[std::size_t(column)];
        EXPECT_EQ(sortInfo(*item).orderLine,
                  QStringLiteral("order by ") + QString::fromLatin1(shown.field).toLower());
        EXPECT_EQ(sortInfo(*item).markedTitle,
                  QString::fromUtf8(shown.title) + QStringLiteral(" *"));
    }
}

// Every filter's where line names a table column, and every table column is
// either filtered on or deliberately not: a column added to the schema fails
// here until its filters are decided.
TEST(FilterItems, NameTheSchemasColumnsAndEveryColumnIsDecided)
{
    // Giving one of these columns a filter fails the last loop until it is taken out of this set.
    const std::set<schema::Field> withoutFilter{schema::Field::Nam, schema::Field::Comm};
    std::set<schema::Field> filtered;
    for (const auto& info : filterItems()) {
        // The prefix must be confirmed first, because mid(6) below cuts exactly its six
        // characters.
        ASSERT_TRUE(info.where.startsWith(QStringLiteral("where "))) << info.where.toStdString();
        const QString rest = info.where.mid(6);
        // The name ends at the first operator or space: "dat2<:pd" gives dat2, and "own <> 'Я'"
        // gives own.
        const qsizetype end = rest.indexOf(QRegularExpression(QStringLiteral("[=<> ]")));
        const QString column = rest.left(end);
        // The whole name is compared, so dat2 never counts as dat.
        const auto field =
            std::find_if(schema::Fields.begin(), schema::Fields.end(),
                         [&](schema::Field f) { return schema::sqlName(f) == column; });
        ASSERT_NE(field, schema::Fields.end()) << info.where.toStdString();
        filtered.insert(*field);
    }
    // A sum of zero means the column is in neither set. Together with the next loop, this puts
    // each schema column in exactly one of them.
    for (const schema::Field field : schema::Fields)
        EXPECT_NE(filtered.count(field) + withoutFilter.count(field), 0u)
            << schema::fieldName(field).toStdString();
    for (const schema::Field field : withoutFilter)
        EXPECT_EQ(filtered.count(field), 0u) << schema::fieldName(field).toStdString();
}

// The types the dialogs offer a new catalogue are the ones «Отбор» filters on.
TEST(FilterTypes, AreTheTypesOfTheTypeFilters)
{
    // A list rather than a set, so order and duplicates count as well.
    QStringList filtered;
    for (const auto& info : filterItems()) {
        // The prefix is 11 characters long and chopped(1) removes the closing quote, so "where
        // typ='Игры'" leaves Игры.
        if (info.where.startsWith(QStringLiteral("where typ='")))
            filtered << info.where.mid(11).chopped(1);
    }
    EXPECT_EQ(filtered, records::filterTypes());
}

} // namespace
} // namespace korvel
