// SPDX-License-Identifier: GPL-3.0-or-later
// Query on an open snapshot: isolation from later statements, the observer,
// moving, locating a title, and the bytes a new catalogue is written with.

#include "store/engine/Connection.h"
#include "store/engine/MemoryFileSystem.h"
#include "store/engine/Query.h"
#include "store/engine/ShortDate.h"
#include "store/engine/StoreError.h"

#include <gtest/gtest.h>

namespace korvel {
namespace {

// Runs statements against a small catalogue held in memory and checks what an open Query shows and
// which bytes reach the files. The fixture builds the same five rows for each test, and many
// expectations are row numbers in that insertion order. Statements go through short-lived Query
// objects on the shared connection, while the query under test stays open beside them. Because the
// tests hold the MemoryFileSystem too, they can inspect the stored bytes or overwrite them behind
// the engine's back. Nothing connects explicitly: opening or executing a query does so.
const QString Folder = QStringLiteral("/db/");

class QueryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ShortDate::setFormatForTesting(QStringLiteral("dd.MM.yyyy"));
        files_->addFolder(Folder);
        connection_.setConnectionText(Connection::connectionTextFor(Folder));
        run(QStringLiteral(
            "create table d.dbf (NAM char(100), TYP char(100), DAT date, COMM memo)"));
        // The order matters: Щит is row 1, щука 2, Apple 3, the blank title 4 and Ёжик 5, and the
        // tests below count on these positions.
        for (const char* title : {"Щит", "щука", "Apple", "", "Ёжик"})
            run(QStringLiteral("insert into d.dbf (nam, typ) values('%1', 't')")
                    .arg(QString::fromUtf8(title)));
    }
    void TearDown() override { ShortDate::setFormatForTesting({}); }

    void run(const QString& statement)
    {
        Query query(connection_);
        query.addLine(statement);
        query.execute();
    }

    // Must stay declared before connection_, whose initialiser uses it; members are initialised in
    // the order of declaration.
    std::shared_ptr<MemoryFileSystem> files_ = std::make_shared<MemoryFileSystem>();
    Connection connection_{files_};
};

TEST_F(QueryTest, AnOpenQueryKeepsItsSnapshotUntilReopened)
{
    Query query(connection_);
    query.addLine(QStringLiteral("select * from d.dbf"));
    query.open();
    ASSERT_EQ(query.rowCount(), 5);
    run(QStringLiteral("delete * from d.dbf"));
    EXPECT_EQ(query.rowCount(), 5);
    EXPECT_EQ(query.field(QStringLiteral("nam")), QStringLiteral("Щит"));
    // Opening an already open query runs its lines again, and only then does the delete show. With
    // no rows the query is at eof and its position is -1, not 0.
    query.open();
    EXPECT_EQ(query.rowCount(), 0);
    EXPECT_TRUE(query.eof());
    EXPECT_EQ(query.position(), -1);
}

TEST_F(QueryTest, TheObserverHearsOpenMoveCloseAndExecute)
{
    Query query(connection_);
    std::vector<Query::Event> events;
    query.setObserver([&](Query::Event event) { events.push_back(event); });
    query.addLine(QStringLiteral("select * from d.dbf"));
    query.open();
    query.next();
    query.moveTo(4);
    query.close();
    query.clearLines();
    query.addLine(QStringLiteral("delete from d.dbf where nam='Apple'"));
    query.execute();
    using E = Query::Event;
    // Opened covers the placing on the first row, so no Moved comes with it. Changing the lines
    // raises no event, and the statements run by the fixture are not heard, since the observer
    // belongs to this one query.
    EXPECT_EQ(events, (std::vector<E>{E::Opened, E::Moved, E::Moved, E::Closed, E::Executed}));
}

TEST_F(QueryTest, MovingAndReadingByPosition)
{
    Query query(connection_);
    query.addLine(QStringLiteral("select * from d.dbf"));
    query.open();
    EXPECT_EQ(query.position(), 1);
    query.moveTo(3);
    EXPECT_EQ(query.field(QStringLiteral("NAM")), QStringLiteral("Apple"));
    // Here rows count from 0, while moveTo and position count from 1, so row 1 is щука, the second
    // row. Reading a value does not move the query: the three steps below start from 3 and pass 4
    // and 5 to reach eof.
    EXPECT_EQ(query.value(1, query.columnIndex(QStringLiteral("nam"))), QStringLiteral("щука"));
    EXPECT_EQ(query.columnIndex(QStringLiteral("none")), -1);
    for (int i = 0; i < 3; ++i)
        query.next();
    EXPECT_TRUE(query.eof());
    EXPECT_EQ(query.position(), -1);
}

TEST_F(QueryTest, LocatingATitlePrefixIgnoresCaseCyrillicIncluded)
{
    Query query(connection_);
    query.addLine(QStringLiteral("select * from d.dbf"));
    query.open();
    struct Case
    {
        const char* prefix;
        bool found;
        int position;
    };
    // The cases share one query, so each starts where the last one stopped. "щи" is found at 1
    // although the query stands on 2, so the search is not limited to later rows. "zz" fails and
    // leaves the position at 4.
    for (const Case& c : {Case{"ЩУ", true, 2}, Case{"щи", true, 1}, Case{"apP", true, 3},
                          Case{"ёж", true, 5}, Case{"", true, 4}, Case{"zz", false, 4}}) {
        SCOPED_TRACE(c.prefix);
        EXPECT_EQ(query.locatePrefix(QStringLiteral("NAM"), QString::fromUtf8(c.prefix)), c.found);
        EXPECT_EQ(query.position(), c.position);
    }
}

// A Russian reader writes «е» for «ё» as freely as a small letter for a
// capital, so quick search takes the two for one letter either way round.
TEST_F(QueryTest, LocatingATitlePrefixTakesYoForYe)
{
    run(QStringLiteral("insert into d.dbf (nam, typ) values('Елена и её ёжик', 't')"));
    Query query(connection_);
    query.addLine(QStringLiteral("select * from d.dbf"));
    query.open();
    struct Case
    {
        const char* prefix;
        bool found;
        int position;
    };
    // Only е and ё are taken for each other: "ёжек" fails on Ёжик because its third letter is е
    // against и. "ежик " fails as well, so a trailing blank in the prefix is not matched by the
    // padding of the char(100) field. Both misses stay on row 6.
    for (const Case& c : {Case{"еж", true, 5}, Case{"ЕЖИК", true, 5}, Case{"Ёл", true, 6},
                          Case{"елена и ее е", true, 6}, Case{"ЁЛЕНА И ЕЁ ЁЖ", true, 6},
                          Case{"ёжек", false, 6}, Case{"ежик ", false, 6}}) {
        SCOPED_TRACE(c.prefix);
        EXPECT_EQ(query.locatePrefix(QStringLiteral("NAM"), QString::fromUtf8(c.prefix)), c.found);
        EXPECT_EQ(query.position(), c.position);
    }
}

// Titles that agree in their first bytes and part later, on a sorted view and
// on the version of the table that a later insert makes.
TEST_F(QueryTest, LocatingATitlePrefixReadsPastTheFirstBytesAndSeesNewRows)
{
    run(QStringLiteral("insert into d.dbf (nam, typ) values('Сборник песен 1', 't')"));
    run(QStringLiteral("insert into d.dbf (nam, typ) values('Сборник песен 2', 't')"));
    run(QStringLiteral("insert into d.dbf (nam, typ) values('Сборни', 't')"));
    Query query(connection_);
    query.addLine(QStringLiteral("select * from d.dbf"));
    query.addLine(QStringLiteral("order by nam"));
    query.open();
    struct Case
    {
        const char* prefix;
        bool found;
        const char* title; // the current row's title afterwards
    };
    const auto check = [&](std::initializer_list<Case> cases) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.prefix);
            EXPECT_EQ(query.locatePrefix(QStringLiteral("NAM"), QString::fromUtf8(c.prefix)),
                      c.found);
            EXPECT_EQ(query.field(QStringLiteral("NAM")), QString::fromUtf8(c.title));
        }
    };
    // Several titles can match, and the first in the sorted view wins: "сборни" stops at the
    // shorter Сборни, "СБОРНИК" at number 1 rather than 2. The two misses differ from a stored
    // title only at the very end and leave the query on Сборни.
    check({{"сборник песен 2", true, "Сборник песен 2"},
           {"СБОРНИК", true, "Сборник песен 1"},
           {"сборни", true, "Сборни"},
           {"сборник песен 3", false, "Сборни"},
           {"сборник песен 1 ", false, "Сборни"},
           {"", true, ""}});

    run(QStringLiteral("insert into d.dbf (nam, typ) values('Сборник песен 3', 't')"));
    check({{"сборник песен 3", false, ""}}); // the open view keeps its rows
    // Reopening takes in the inserted row, so the search must work on the new version of the table
    // and not on anything kept from the old one.
    query.open();
    check({{"сборник песен 3", true, "Сборник песен 3"},
           {"сборник песен 1", true, "Сборник песен 1"}});
}

TEST_F(QueryTest, ANewCatalogueIsDBaseIvInCp1251WithItsMemoEndedBy1F)
{
    run(QStringLiteral("insert into d.dbf (nam, comm) values('m', 'Заметка')"));
    const QByteArray table = files_->contents(Folder + QStringLiteral("d.dbf"));
    const QByteArray memo = files_->contents(Folder + QStringLiteral("d.dbt"));
    ASSERT_GE(table.size(), 32);
    EXPECT_EQ(uchar(table[0]), 0x8B);
    EXPECT_EQ(uchar(table[29]), 0xC9);
    EXPECT_EQ(uchar(table[4]), 6); // records
    EXPECT_EQ(table.back(), '\x1A');
    const int headerLength = uchar(table[8]) | uchar(table[9]) << 8;
    // A 32-byte header, 32 bytes for each of the four columns and one closing byte make 161. The
    // two-byte lengths are stored low byte first.
    EXPECT_EQ(headerLength, 32 + 4 * 32 + 1);
    const int recordLength = uchar(table[10]) | uchar(table[11]) << 8;
    // A record takes 1 + 100 + 100 + 8 + 10 = 219 bytes, the first being the deletion flag. So 161
    // + 6 * 219 + 1 = 1476, the last byte being the end mark.
    EXPECT_EQ(table.size(), headerLength + 6 * recordLength + 1);

    // Block 1 holds the memo: FF FF 08 00, the length with its 8 bytes, the text, 0x1F.
    ASSERT_EQ(memo.size(), 1024);
    EXPECT_EQ(memo.mid(512, 4), QByteArray("\xFF\xFF\x08\x00", 4));
    // The stored length counts its own 8-byte prefix: 8 + 7 letters = 15. The text therefore
    // starts at 512 + 8 = 520 and its end byte sits at 527.
    EXPECT_EQ(uchar(memo[516]), 8 + 7);
    EXPECT_EQ(memo.mid(520, 7), QByteArray("\xC7\xE0\xEC\xE5\xF2\xEA\xE0"));
    EXPECT_EQ(memo[527], '\x1F');
    EXPECT_EQ(uchar(memo[0]), 2); // next free block
    EXPECT_EQ(uchar(memo[20]) | uchar(memo[21]) << 8, 512);
    // Skips the header, five records and, in the sixth, the flag, NAM, TYP and DAT: 161 + 1095 +
    // 209 = 1465. The memo column holds the block number as decimal text, right-aligned in ten
    // characters.
    const QByteArray pointer = table.mid(headerLength + 5 * recordLength + 1 + 100 + 100 + 8, 10);
    EXPECT_EQ(pointer, QByteArray("         1"));
}

TEST_F(QueryTest, ATableWithoutAMemoColumnIsDBaseIiiWithoutAMemoFile)
{
    run(QStringLiteral("create table plain.dbf (NAM char(10))"));
    EXPECT_EQ(uchar(files_->contents(Folder + QStringLiteral("plain.dbf"))[0]), 0x03);
    EXPECT_FALSE(files_->exists(Folder + QStringLiteral("plain.dbt")));
}

TEST_F(QueryTest, OpenAndExecuteAutoConnectButRefuseAMissingFolder)
{
    Connection elsewhere(files_);
    // Setting the text for a folder that was never added does not throw; the error comes from
    // open(), which has to connect first.
    elsewhere.setConnectionText(Connection::connectionTextFor(QStringLiteral("/nowhere/")));
    Query query(elsewhere);
    query.addLine(QStringLiteral("select * from d.dbf"));
    try {
        query.open();
        ADD_FAILURE() << "opened in a missing folder";
    } catch (const StoreError& error) {
        EXPECT_EQ(error.kind(), StoreError::Kind::NotFound);
        EXPECT_EQ(error.text(), QStringLiteral("Папка базы данных /nowhere/ не найдена."));
    }
    EXPECT_FALSE(query.isOpen());
}

// Dates stored by other programs as they come: blank, unreadable, real.
// Filters and the order by a date read them alike, before and after the
// version's day numbers are made, and after a write changed one.
TEST_F(QueryTest, DateFiltersAndOrderReadEveryStoredFormAlike)
{
    run(QStringLiteral("create table t.dbf (NAM char(10), DAT date)"));
    const char* stored[] = {"20240315", "        ", "20240230", "19991231",
                            "2024031x", "20240101", "00000000", "20240315"};
    for (int i = 0; i < int(std::size(stored)); ++i)
        run(QStringLiteral("insert into t.dbf (nam) values('%1')").arg(i));
    // The dates written as bytes, as another program writes them.
    const QByteArray header = files_->read(Folder + QStringLiteral("t.dbf"), 0, 12);
    const int headerLength = uchar(header[8]) | (uchar(header[9]) << 8);
    const int recordLength = uchar(header[10]) | (uchar(header[11]) << 8);
    // The date follows the deletion flag and the ten characters of NAM, hence 11. With a header of
    // 97 bytes and records of 19, the date of row 2 starts at 97 + 38 + 11 = 146.
    for (int i = 0; i < int(std::size(stored)); ++i)
        files_->write(Folder + QStringLiteral("t.dbf"), headerLength + i * recordLength + 11,
                      QByteArray(stored[i], 8));
    // A new connection, so that nothing read before the bytes were overwritten can influence the
    // results.
    Connection fresh(files_);
    fresh.setConnectionText(Connection::connectionTextFor(Folder));
    const auto names = [&](const QString& statement) {
        Query query(fresh);
        query.addLine(statement);
        query.open();
        QStringList got;
        for (query.first(); !query.eof(); query.next())
            got << query.field(QStringLiteral("nam"));
        return got.join(u',');
    };
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(names(QStringLiteral("select * from t.dbf where dat < '01.03.2024'")),
                  QStringLiteral("3,5"));
        EXPECT_EQ(names(QStringLiteral("select * from t.dbf where dat = '15.03.2024'")),
                  QStringLiteral("0,7"));
        // Rows 1, 2, 4 and 6 hold no readable date and match no comparison, not even "not equal".
        // A date such as 30 February counts as unreadable too.
        EXPECT_EQ(names(QStringLiteral("select * from t.dbf where dat <> '15.03.2024'")),
                  QStringLiteral("3,5"));
        // Rows without a readable date come first. Equal keys keep their table order, which puts
        // 1,2,4,6 at the front and 0 before 7 at the end.
        EXPECT_EQ(names(QStringLiteral("select * from t.dbf order by dat")),
                  QStringLiteral("1,2,4,6,3,5,0,7"));
    }
    Query update(fresh);
    update.addLine(QStringLiteral("update t.dbf set dat='01.02.2024' where nam='1'"));
    update.execute();
    // Row 1 had a blank date and now holds 1 February, so it must enter the filter and, in the
    // order below, move from the front to between row 5 (1 January) and row 0 (15 March). Day
    // numbers kept from before the update would miss both.
    EXPECT_EQ(names(QStringLiteral("select * from t.dbf where dat < '01.03.2024'")),
              QStringLiteral("1,3,5"));
    EXPECT_EQ(names(QStringLiteral("select * from t.dbf order by dat")),
              QStringLiteral("2,4,6,3,5,1,0,7"));
}

} // namespace
} // namespace korvel
