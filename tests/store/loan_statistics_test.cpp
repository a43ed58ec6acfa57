// SPDX-License-Identifier: GPL-3.0-or-later
// The numbers of «Статистика» against korvel-sql's counts on the same catalogue.
#include "store/LoanStatistics.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

#include "store/CatalogueFiles.h"
#include "store/LoanStatements.h"
#include "store/QueryStatement.h"
#include "store/SqlText.h"
#include "store/engine/Connection.h"
#include "store/engine/FileSystem.h"
#include "store/engine/Query.h"
#include "store/engine/ShortDate.h"

namespace korvel::loans {
namespace {

// Fills a catalogue in a temporary folder, has gatherStatistics() draw up its bars, and checks
// them against counts from a second route: the korvel-sql program, run as a process on the same
// folder. Rows go in as SQL text through run() and disc(); counted() sends a select to the tool
// and reads the number back. Dates in those statements are written dd.MM.yyyy, so the fixture
// fixes that format first. The second test checks the monthly bars against loans it writes itself.
const QString T = QStringLiteral("discs.dbf");
// Passed in place of the real date, so the due dates used below, 10.12.2024 and 10.01.2025, stay
// on either side of it.
const QDate Today(2024, 12, 19);

class LoanStatisticsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ShortDate::setFormatForTesting(QStringLiteral("dd.MM.yyyy"));
        dir = temp.path() + QLatin1Char('/');
        catalogue_files::create(connection, dir, T);
        connection.setFolder(dir);
        connection.connect();
    }
    void TearDown() override { ShortDate::setFormatForTesting(QString()); }

    void run(const QString& statement)
    {
        Query query(connection);
        executeStatement(query, statement);
    }

    // An empty due leaves dat2 out of both the column list and the values: %1 and %7 are filled or
    // empty together. One arg() call takes all seven texts, so a percent sign inside one of them
    // is not taken for a place marker.
    void disc(int n, const QString& type, const QString& genre, const QString& owner,
              const QString& holder, const QString& due)
    {
        run(QStringLiteral("insert into discs.dbf (nam, typ, gen, own, wher, dat%1) "
                           "values(%2, %3, %4, %5, %6, '01.12.2024'%7)")
                .arg(due.isEmpty() ? QString() : QStringLiteral(", dat2"),
                     sql::quote(QStringLiteral("Диск %1").arg(n)), sql::quote(type),
                     sql::quote(genre), sql::quote(owner), sql::quote(holder),
                     due.isEmpty() ? QString() : QStringLiteral(", ") + sql::quote(due)));
    }

    // What korvel-sql counts for statement, from its last line of output.
    int counted(const QString& statement)
    {
        QProcess tool;
        tool.start(QStringLiteral(KORVEL_SQL_TOOL), {dir, statement});
        EXPECT_TRUE(tool.waitForFinished(10000));
        const QStringList lines = QString::fromUtf8(tool.readAllStandardOutput())
                                      .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        EXPECT_EQ(tool.exitCode(), 0) << statement.toStdString();
        // No output gives -1, which no count can equal; a last line that is not a number gives 0
        // from toInt().
        return lines.isEmpty() ? -1 : lines.last().trimmed().toInt();
    }

    // Declared before the connection, so it is destroyed after it and the folder outlives the
    // connection.
    QTemporaryDir temp;
    QString dir;
    Connection connection{std::make_shared<RealFileSystem>()};
};

TEST_F(LoanStatisticsTest, EveryBarIsWhatKorvelSqlCounts)
{
    const QStringList types{"CD", "DVD", "Игры"};
    const QStringList people{"Анна", "Борис", "Вера"};
    int n = 0;
    for (int g = 0; g < 13; ++g) {
        // Genre g has g + 1 discs, so the ten largest and the rest are told apart.
        for (int i = 0; i <= g; ++i, ++n) {
            const QString owner = people[n % 2];
            // Nineteen of the 91 discs get a due date (n = 0, 5 ... 90), and 13 of them are with
            // someone else. For n = 5 the owner is Борис and the holder Анна; for n = 15 both
            // formulas give Борис, so a disc at home can have a due date too.
            const QString holder = n % 5 == 0 ? people[(n + 1) % 3] : owner;
            const QString due = n % 5 == 0 ? (n % 2 ? "10.12.2024" : "10.01.2025") : "";
            disc(n, types[n % 3], g == 0 ? QString() : QStringLiteral("Жанр %1").arg(g), owner,
                 holder, due);
        }
    }
    const CatalogueStatistics stats = gatherStatistics(connection, T, Today);
    EXPECT_EQ(stats.discs, counted(QStringLiteral("select count (1) from discs.dbf")));

    for (const Bar& bar : stats.byType.bars)
        EXPECT_EQ(bar.count, counted(QStringLiteral("select count (1) from discs.dbf where typ=") +
                                     sql::quote(bar.label)))
            << bar.label.toStdString();
    for (const Bar& bar : stats.byOwner.bars)
        EXPECT_EQ(bar.count, counted(QStringLiteral("select count (1) from discs.dbf where own=") +
                                     sql::quote(bar.label)));

    ASSERT_EQ(stats.byGenre.bars.size(), 11u);
    int listed = 0;
    for (size_t i = 0; i < 10; ++i) {
        const Bar& bar = stats.byGenre.bars[i];
        listed += bar.count;
        EXPECT_EQ(bar.count, counted(QStringLiteral("select count (1) from discs.dbf where gen=") +
                                     sql::quote(bar.label)));
    }
    EXPECT_EQ(stats.byGenre.bars.front().label, QStringLiteral("Жанр 12"));
    EXPECT_EQ(stats.byGenre.bars.back().label, QStringLiteral("Прочие"));
    // Genres 3 to 12 fill the ten bars with 4 to 13 discs, 85 in all, and 91 - 85 leaves 6.
    EXPECT_EQ(stats.byGenre.bars.back().count, stats.discs - listed);
    EXPECT_EQ(stats.byGenre.bars.back().count, 1 + 2 + 3); // the empty genre, Жанр 1 and 2

    // At home, lent and to whom.
    ASSERT_GE(stats.whereNow.bars.size(), 2u);
    EXPECT_EQ(stats.whereNow.bars[0].label, QStringLiteral("Дома"));
    const int lent = stats.whereNow.bars[1].count;
    EXPECT_EQ(stats.whereNow.bars[0].count + lent, stats.discs);
    int byHolder = 0;
    // The first two bars are totals, 78 at home and 13 lent; holders start at index 2. Without the
    // own<> part, Анна's count would take in her own discs at home.
    for (size_t i = 2; i < stats.whereNow.bars.size(); ++i) {
        const Bar& bar = stats.whereNow.bars[i];
        byHolder += bar.count;
        EXPECT_EQ(bar.count, counted(QStringLiteral("select count (1) from discs.dbf where wher=") +
                                     sql::quote(bar.label) + QStringLiteral(" and own<>") +
                                     sql::quote(bar.label)));
    }
    EXPECT_EQ(byHolder, lent);

    int overdue = 0;
    for (const Bar& bar : stats.overdue.bars)
        overdue += bar.count;
    // Odd multiples of 5 from 5 to 85 carry 10.12.2024, so both sides come to 9. Three of those
    // discs, n = 15, 45 and 75, are at home and still count, since the select looks at dat2 alone.
    EXPECT_EQ(overdue,
              counted(QStringLiteral("select count (1) from discs.dbf where dat2<'19.12.2024'")));
    EXPECT_GT(overdue, 0);
}

TEST_F(LoanStatisticsTest, LoansPerMonthCoverTheLastTwoYears)
{
    disc(1, "CD", "", "Анна", "Анна", "");
    const QString H = historyTableFor(T);
    run(createHistory(H, T));
    // Dates at the edges: two in December 2024, one on the last day of November (bar 22), one on
    // the first day of January 2023, and one a day outside either end of the range.
    for (const char* out :
         {"19.12.2024", "01.12.2024", "30.11.2024", "01.01.2023", "31.12.2022", "20.12.2024"}) {
        run(insertLoan(H,
                       {QStringLiteral("Диск 1"), QStringLiteral("Борис"), QStringLiteral("Анна"),
                        *ShortDate::parse(QString::fromLatin1(out)), std::nullopt, std::nullopt}));
    }
    const CatalogueStatistics stats = gatherStatistics(connection, T, Today);
    ASSERT_EQ(stats.perMonth.bars.size(), 24u);
    EXPECT_EQ(stats.perMonth.bars.front().label, QStringLiteral("01.23"));
    EXPECT_EQ(stats.perMonth.bars.front().count, 1); // 31.12.2022 is before the two years
    EXPECT_EQ(stats.perMonth.bars.back().label, QStringLiteral("12.24"));
    EXPECT_EQ(stats.perMonth.bars.back().count, 2); // 20.12.2024 is not yet
    EXPECT_EQ(stats.perMonth.bars[22].count, 1);
    EXPECT_TRUE(stats.historyProblem.isEmpty());
}

} // namespace
} // namespace korvel::loans
