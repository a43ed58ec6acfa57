// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/TableUpgrade.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <csignal>
#include <map>
#include <unistd.h>

#include "store/engine/Connection.h"
#include "store/engine/DbfLayout.h"
#include "store/engine/FaultyFileSystem.h"
#include "store/engine/FileSystem.h"
#include "store/engine/Query.h"
#include "store/engine/ShortDate.h"
#include "store/engine/StoreError.h"
#include "store/engine/TableData.h"
#include "support/ReadOnlyFolder.h"

using namespace korvel;

namespace {

// Seven columns and no COMM. A table made from these has no memo column, so a rebuild has to add
// one even when no row is deleted.
const QString OldColumns = QStringLiteral(
    "(NAM char(100), TYP char(100), GEN char(100), OWN char(100), WHER char(100), DAT date, "
    "DAT2 date)");
// The same seven columns in the same order, with COMM as the eighth.
// MatchingColumnsAreCopiedByteForByte relies on these positions: fields[2] is GEN and fields[7] is
// COMM.
const QString CurrentColumns = QStringLiteral(
    "(NAM char(100), TYP char(100), GEN char(100), OWN char(100), WHER char(100), DAT date, "
    "DAT2 date, COMM memo)");

// What the tests compare of a row: the name from the table file and the comment reached through
// the memo file. A rebuild that mixed up memo pointers would leave the names right and the
// comments wrong, so both are needed. The other columns take no part in the comparison.
struct Disc
{
    QString nam;
    QString comm;
    bool operator==(const Disc&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Disc.
// Without it a failed comparison would print raw object bytes instead of names and comments.
void PrintTo(const Disc& d, std::ostream* os)
{
    *os << d.nam.toStdString() << " / " << d.comm.toStdString();
}

// One connection with one query that is reused for statement after statement. Tests often make a
// Catalogue in an inner scope, so that it is destroyed before the files are examined or a second
// one opens the same folder.
class Catalogue
{
public:
    // A null file system means the real disk. Tests pass a wrapper to make writes fail or to count
    // them. The constructor already connects, so a test that counts changes resets the counter
    // after building the Catalogue.
    explicit Catalogue(const QString& folder, std::shared_ptr<FileSystem> files = nullptr)
        : connection(files ? files : std::make_shared<RealFileSystem>()), query(connection)
    {
        connection.setConnectionText(Connection::connectionTextFor(folder));
        connection.connect();
    }

    // The lines together form one statement, which is why "create table" and its column list can
    // be passed as two entries. The query may still be open from an earlier select, so it is
    // closed and emptied first; otherwise the new lines would be added to the old ones.
    void run(const QStringList& lines)
    {
        query.close();
        query.clearLines();
        for (const QString& line : lines)
            query.addLine(line);
        query.execute();
    }

    // Reads the rows in the order the query delivers them, and the tests compare that order too.
    // The query is closed again at the end, so a following rebuild on the same query does not
    // start with an open result.
    std::vector<Disc> discs(const QString& table)
    {
        query.close();
        query.clearLines();
        query.addLine(QStringLiteral("select * from ") + table);
        query.open();
        // Tables of the older layout have no COMM. Their rows get a null string, which compares
        // equal to an empty comment.
        const bool hasComm = query.columnIndex(QStringLiteral("COMM")) >= 0;
        std::vector<Disc> result;
        for (query.first(); !query.eof(); query.next())
            result.push_back({query.field(QStringLiteral("NAM")),
                              hasComm ? query.field(QStringLiteral("COMM")) : QString()});
        query.close();
        return result;
    }

    // Must stay declared before query: members are built in this order and destroyed in reverse,
    // and query is constructed from connection.
    Connection connection;
    Query query;
};

// The values are pasted into the statement as they are, so a caller has to double any quote in
// them, as in Rock''n''Roll. The date is written as dd.MM.yyyy and depends on the format that
// SetUp sets.
QString insert(const QString& table, const QString& nam, const QString& comm = QString())
{
    // Null, not empty, selects the form without a comm column, the one that also fits a table of
    // the older layout. An empty but non-null comment takes the second form and names the column.
    if (comm.isNull())
        return QStringLiteral("insert into %1 (nam, typ, gen, own, wher, dat) values('%2', 'Игры', "
                              "'Стратегия', 'Анна', 'Анна', '01.02.2024')")
            .arg(table, nam);
    return QStringLiteral("insert into %1 (nam, typ, gen, own, wher, dat, comm) values('%2', "
                          "'Софт', 'Офис', 'Анна', 'Пётр', '01.02.2024', '%3')")
        .arg(table, nam, comm);
}

// These tests rebuild small tables: any deleted row is reason enough here.
table_upgrade::Outcome packingEveryDeletedRow(Query& query, const QString& table)
{
    // With both limits at zero a single deleted row is enough, while a table with none is still
    // not due, as the PackRule test checks. That is why the tests can expect Unchanged after a
    // rebuild or for an ordinary table.
    return table_upgrade::run(query, table, {}, QDateTime::currentDateTime(),
                              table_upgrade::PackRule{0, 0});
}

// Gives each test its own temporary folder. A typical test builds a table with makeCurrent or
// makeOrdinary, keeps the returned rows or a snapshot, runs the rebuild through a new Catalogue,
// and then compares the rows and the file list. The file list matters because a forgotten
// temporary table would not show in the rows.
class TableRebuild : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Fixes the date format independently of the machine's locale, so that '01.02.2024' in the
        // insert statements reads the same everywhere.
        ShortDate::setFormatForTesting(QStringLiteral("dd.MM.yyyy"));
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with an
        // unusable folder path.
        ASSERT_TRUE(dir.isValid());
        // The trailing slash is part of the value: the code below builds paths as folder + name.
        folder = dir.path() + QLatin1Char('/');
    }
    void TearDown() override { ShortDate::setFormatForTesting(QString()); }

    // A current-layout catalogue with comments, one of them spanning memo blocks.
    std::vector<Disc> makeCurrent(const QString& table)
    {
        // Four rows go in and three come back. The deleted one is the last, so the live rows are
        // records 0 to 2 both before and after packing, and Office stays record 1. Adding a row or
        // moving the deleted one would break the tests that count on this.
        Catalogue c(folder);
        c.run({QStringLiteral("create table ") + table, CurrentColumns});
        c.run({insert(table, QStringLiteral("Цивилизация"), QStringLiteral("первый диск"))});
        // A copy that stopped after the first memo block would cut this comment short.
        c.run({insert(table, QStringLiteral("Office"), QString(700, QLatin1Char('x')))});
        // The doubled quotes are stored as single ones, and the comment holds a line break that
        // has to survive the copy.
        c.run({insert(table, QStringLiteral("Rock''n''Roll"),
                      QStringLiteral("строка 1\r\nстрока 2"))});
        c.run({insert(table, QStringLiteral("Удалённый"), QStringLiteral("уйдёт"))});
        c.run({QStringLiteral("delete from ") + table + QStringLiteral(" where nam='Удалённый'")});
        return c.discs(table);
    }

    // How many changes a rebuild of discs.dbf makes, counted on a copy of the folder.
    int changesOfARebuild()
    {
        // The rebuild runs on a copy because it would otherwise pack the table the caller still
        // wants to test.
        QTemporaryDir probe;
        RealFileSystem real;
        for (const QString& name : files())
            real.copy(folder + name, probe.path() + QLatin1Char('/') + name);
        auto faulty = std::make_shared<FaultyFileSystem>(std::make_shared<RealFileSystem>());
        Catalogue c(probe.path() + QLatin1Char('/'), faulty);
        // Drops what connecting may have counted. The failure tests reset at the same point, so
        // the n-th change there is the n-th change counted here.
        faulty->resetCount();
        packingEveryDeletedRow(c.query, QStringLiteral("discs.dbf"));
        return faulty->changes();
    }

    // Every file of the folder with its bytes and its time of last change.
    struct FileState
    {
        // The bytes alone would not reveal a file that was rewritten with the same content; the
        // modification time does.
        QByteArray bytes;
        QDateTime changed;
        bool operator==(const FileState&) const = default;
    };
    // The map is keyed by name, so comparing two snapshots also notices a file that was added,
    // removed or renamed.
    std::map<QString, FileState> snapshot() const
    {
        std::map<QString, FileState> result;
        RealFileSystem real;
        for (const QString& name : files())
            result[name] = {real.read(folder + name, 0, -1),
                            QFileInfo(folder + name).fileTime(QFileDevice::FileModificationTime)};
        return result;
    }
    // Empties the folder and writes the saved files anew. Only the bytes come back, not the times,
    // so a snapshot meant to show that nothing was written has to be taken after this call. An
    // empty map simply clears the folder.
    void restore(const std::map<QString, FileState>& state)
    {
        RealFileSystem real;
        for (const QString& name : files())
            real.remove(folder + name);
        for (const auto& [name, file] : state)
            real.create(folder + name, file.bytes);
    }

    // A current-layout catalogue without deleted rows: nothing for a rebuild to change.
    std::vector<Disc> makeOrdinary(const QString& table)
    {
        // The row without a comment matters too: a table with an unused memo field must also count
        // as needing no change.
        Catalogue c(folder);
        c.run({QStringLiteral("create table ") + table, CurrentColumns});
        c.run({insert(table, QStringLiteral("Цивилизация"), QStringLiteral("первый диск"))});
        c.run({insert(table, QStringLiteral("Doom"))});
        c.run({insert(table, QStringLiteral("Office"), QString(700, QLatin1Char('x')))});
        return c.discs(table);
    }

    // Sorted by name, so that the result can be compared with a fixed list. Subfolders and hidden
    // files are not listed.
    QStringList files() const
    {
        QStringList names = QDir(folder).entryList(QDir::Files, QDir::Name);
        return names;
    }

    // Deletes the folder with its contents when the fixture is destroyed.
    QTemporaryDir dir;
    QString folder;
};

TEST_F(TableRebuild, OlderTableGainsCommAndKeepsItsRows)
{
    {
        // The inner scope ends this connection before the rebuild opens the table through another
        // one.
        Catalogue c(folder);
        c.run({QStringLiteral("create table old.dbf"), OldColumns});
        c.run({insert(QStringLiteral("old.dbf"), QStringLiteral("Дюна"))});
        c.run({insert(QStringLiteral("old.dbf"), QStringLiteral("Doom"))});
    }
    Catalogue c(folder);
    packingEveryDeletedRow(c.query, QStringLiteral("old.dbf"));

    c.query.clearLines();
    c.query.addLine(QStringLiteral("select * from old.dbf"));
    c.query.open();
    EXPECT_GE(c.query.columnIndex(QStringLiteral("COMM")), 0);
    ASSERT_EQ(c.query.rowCount(), 2);
    EXPECT_EQ(c.query.field(QStringLiteral("NAM")), QStringLiteral("Дюна"));
    EXPECT_EQ(c.query.field(QStringLiteral("GEN")), QStringLiteral("Стратегия"));
    EXPECT_EQ(c.query.field(QStringLiteral("DAT")), QStringLiteral("01.02.2024"));
    // The old rows had no comment to bring along, so the new column has to read as empty.
    EXPECT_EQ(c.query.field(QStringLiteral("COMM")), QString());
    c.query.close();
    // The added memo column needs a memo file, hence old.dbt, which is not there before. An exact
    // list also shows that the temporary table is gone.
    EXPECT_EQ(files(), (QStringList{QStringLiteral("old.dbf"), QStringLiteral("old.dbt")}));
}

TEST_F(TableRebuild, CurrentTableKeepsRowsAndCommentsAndDeletedRowsAreGone)
{
    const std::vector<Disc> before = makeCurrent(QStringLiteral("discs.dbf"));
    ASSERT_EQ(before.size(), 3u);
    RealFileSystem real;
    // Taken while the deleted row is still in the file. The select would hide that row even if it
    // were only marked, so the record count (3 of 4) and the smaller file size are what prove it
    // was removed.
    const qint64 sizeBefore = real.size(folder + QStringLiteral("discs.dbf"));

    Catalogue c(folder);
    packingEveryDeletedRow(c.query, QStringLiteral("discs.dbf"));

    EXPECT_EQ(c.discs(QStringLiteral("discs.dbf")), before);
    const auto rebuilt = TableData::load(real, folder + QStringLiteral("discs.dbf"));
    EXPECT_EQ(rebuilt->recordCount(), 3);
    EXPECT_LT(real.size(folder + QStringLiteral("discs.dbf")), sizeBefore);
    EXPECT_EQ(files(), (QStringList{QStringLiteral("discs.dbf"), QStringLiteral("discs.dbt")}));
}

TEST_F(TableRebuild, UpperCaseMemoOfALowerCaseTableIsRenamedToLowerCase)
{
    const std::vector<Disc> before = makeCurrent(QStringLiteral("discs.dbf"));
    RealFileSystem real;
    // On a case-sensitive file system this is a different name. The rebuild has to find the memo
    // under it, keep the comments, and leave the pair with matching lower-case extensions.
    real.rename(folder + QStringLiteral("discs.dbt"), folder + QStringLiteral("discs.DBT"));

    Catalogue c(folder);
    packingEveryDeletedRow(c.query, QStringLiteral("discs.dbf"));
    EXPECT_EQ(c.discs(QStringLiteral("discs.dbf")), before);
    EXPECT_EQ(files(), (QStringList{QStringLiteral("discs.dbf"), QStringLiteral("discs.dbt")}));
}

TEST_F(TableRebuild, LeftoverTemporaryTableIsRemovedFirst)
{
    const std::vector<Disc> before = makeCurrent(QStringLiteral("discs.dbf"));
    RealFileSystem real;
    // The content is not a valid table, so the rebuild can only succeed if it gets rid of these
    // files without needing to read them.
    real.create(folder + QStringLiteral("tmprry.dbf"), "left from a crash");
    real.create(folder + QStringLiteral("tmprry.dbt"), "left from a crash");

    Catalogue c(folder);
    packingEveryDeletedRow(c.query, QStringLiteral("discs.dbf"));
    EXPECT_EQ(c.discs(QStringLiteral("discs.dbf")), before);
    EXPECT_EQ(files(), (QStringList{QStringLiteral("discs.dbf"), QStringLiteral("discs.dbt")}));
}

// A catalogue that bears the temporary table's name (in any letter case) is
// refused before anything is touched, instead of being removed as a leftover.
TEST_F(TableRebuild, CatalogueNamedLikeTheTemporaryTableIsRefusedAndKept)
{
    // The spellings vary the case of the extension and of the base name separately, since a check
    // could ignore case in one and not in the other.
    for (const QString& table : {QStringLiteral("tmprry.dbf"), QStringLiteral("tmprry.DBF"),
                                 QStringLiteral("TMPRRY.dbf")}) {
        SCOPED_TRACE(table.toStdString());
        const std::vector<Disc> before = makeCurrent(table);
        ASSERT_EQ(before.size(), 3u);
        const QStringList filesBefore = files();
        RealFileSystem real;
        const QByteArray bytes = real.read(folder + table, 0, -1);

        Catalogue c(folder);
        EXPECT_THROW(packingEveryDeletedRow(c.query, table), StoreError);
        EXPECT_EQ(files(), filesBefore);
        EXPECT_EQ(real.read(folder + table, 0, -1), bytes);
        EXPECT_EQ(c.discs(table), before);
        // The next spelling uses the same folder, and its file list must not contain this one's
        // files.
        for (const QString& name : files())
            real.remove(folder + name);
    }
}

TEST_F(TableRebuild, TableLockedElsewhereFailsAndIsLeftAsItWas)
{
    makeCurrent(QStringLiteral("discs.dbf"));
    RealFileSystem real;
    const QByteArray table = real.read(folder + QStringLiteral("discs.dbf"), 0, -1);
    const QByteArray memo = real.read(folder + QStringLiteral("discs.dbt"), 0, -1);
    {
        // flock() locks of two open files conflict as another process's would.
        const auto held = real.lock(folder + QStringLiteral("discs.dbf"), LockMode::Exclusive);
        Catalogue c(folder);
        EXPECT_THROW(packingEveryDeletedRow(c.query, QStringLiteral("discs.dbf")), StoreError);
    }
    EXPECT_EQ(real.read(folder + QStringLiteral("discs.dbf"), 0, -1), table);
    EXPECT_EQ(real.read(folder + QStringLiteral("discs.dbt"), 0, -1), memo);
    EXPECT_EQ(files(), (QStringList{QStringLiteral("discs.dbf"), QStringLiteral("discs.dbt")}));
}

TEST_F(TableRebuild, TableReadElsewhereIsNotReplacedAndStaysReadable)
{
    const std::vector<Disc> before = makeCurrent(QStringLiteral("discs.dbf"));
    RealFileSystem real;
    const QByteArray table = real.read(folder + QStringLiteral("discs.dbf"), 0, -1);
    // Held until the end of the test. A shared lock lets others read but must keep the rebuild
    // from replacing the file, so the select further down succeeds while the lock is still there.
    const auto reader = real.lock(folder + QStringLiteral("discs.dbf"), LockMode::Shared);
    Catalogue c(folder);
    EXPECT_THROW(packingEveryDeletedRow(c.query, QStringLiteral("discs.dbf")), StoreError);
    EXPECT_EQ(real.read(folder + QStringLiteral("discs.dbf"), 0, -1), table);
    EXPECT_EQ(c.discs(QStringLiteral("discs.dbf")), before);
    EXPECT_EQ(files(), (QStringList{QStringLiteral("discs.dbf"), QStringLiteral("discs.dbt")}));
}

TEST_F(TableRebuild, KeepsTheLanguageDriverAndTheBytesOfACp866Table)
{
    for (std::uint8_t driver : {dbf::LdidCp866Vfp, dbf::LdidCp866, dbf::LdidNone}) {
        SCOPED_TRACE(int(driver));
        // A separate table for each driver value, as the fixture's folder is shared by the three
        // rounds.
        const QString table = QStringLiteral("dos%1.dbf").arg(int(driver));
        RealFileSystem real;
        {
            Catalogue c(folder);
            c.run({QStringLiteral("create table ") + table, OldColumns});
            // Rows go in as cp866; a table marked 0 is then told apart by its bytes.
            real.write(folder + table, dbf::LanguageDriverOffset,
                       QByteArray(1, char(dbf::LdidCp866Vfp)));
            c.run({insert(table, QStringLiteral("Ёжик в тумане"))});
            // Patches the header directly in the file. The scope then ends, so the rebuild below
            // works through a new Catalogue on a table that carries the mark under test.
            real.write(folder + table, dbf::LanguageDriverOffset, QByteArray(1, char(driver)));
        }
        const auto before = TableData::load(real, folder + table);
        // Raw bytes of NAM in the first live row. Comparing them later shows that the text was not
        // converted to another code page; the comparison of the decoded name shows that it is
        // still read correctly.
        const QByteArray nameBytes = before->trimmed(before->liveRecords()[0], 0).toByteArray();

        Catalogue c(folder);
        packingEveryDeletedRow(c.query, table);
        const auto after = TableData::load(real, folder + table);
        EXPECT_EQ(after->header().languageDriver, driver);
        EXPECT_EQ(after->trimmed(after->liveRecords()[0], 0).toByteArray(), nameBytes);
        EXPECT_EQ(c.discs(table)[0].nam, QStringLiteral("Ёжик в тумане"));
    }
}

TEST_F(TableRebuild, AnOrdinaryTableIsNotWrittenAtAll)
{
    const std::vector<Disc> before = makeOrdinary(QStringLiteral("discs.dbf"));
    // This local variable hides the fixture's files() within the test; snapshot() still calls the
    // method.
    const auto files = snapshot();
    ::usleep(20000); // a write would show in the time of last change
    Catalogue c(folder);
    // Even under the rule that packs any deleted row there is no reason to rebuild: the layout is
    // current and no row is deleted.
    EXPECT_EQ(packingEveryDeletedRow(c.query, QStringLiteral("discs.dbf")).kind,
              table_upgrade::Outcome::Kind::Unchanged);
    EXPECT_TRUE(snapshot() == files);
    EXPECT_EQ(c.discs(QStringLiteral("discs.dbf")), before);
}

// Deleted rows stay marked until they are many: the start rewrites nothing for them.
TEST_F(TableRebuild, AFewDeletedRowsAreNotPackedAway)
{
    makeCurrent(QStringLiteral("discs.dbf"));
    const auto files = snapshot();
    ::usleep(20000);
    Catalogue c(folder);
    // Called without a PackRule, so the default limits apply, and one deleted row out of four
    // stays below them.
    EXPECT_EQ(table_upgrade::run(c.query, QStringLiteral("discs.dbf")).kind,
              table_upgrade::Outcome::Kind::Unchanged);
    EXPECT_TRUE(snapshot() == files);
}

TEST(PackRule, PacksOnlyAManyAndLargeShareOfDeletedRows)
{
    const table_upgrade::PackRule rule;
    constexpr int Record = 535; // the catalogue's record length
    struct Case
    {
        qint64 records, deleted;
        bool due;
    };
    // Two conditions have to hold together. The share must exceed a quarter: of 1,000,000 rows
    // 250,000 are not enough and 250,001 are. The amount must be large as well: 26,000 of 100,000
    // is over a quarter, but at 535 bytes each only 13,910,000 bytes, and is not due, while 39,000
    // rows make 20,865,000 bytes and are. 999 of 1,000 fails on the amount alone.
    for (const Case& c : {Case{1'000'000, 1, false}, Case{100'000, 20'000, false},
                          Case{100'000, 26'000, false}, Case{200'000, 50'001, true},
                          Case{1'000'000, 250'000, false}, Case{1'000'000, 250'001, true},
                          Case{40'000, 39'000, true}, Case{1'000, 999, false}, Case{0, 0, false}})
        EXPECT_EQ(rule.due(c.records, c.deleted, Record), c.due) << c.records << " " << c.deleted;
    EXPECT_TRUE((table_upgrade::PackRule{0, 0}.due(10, 1, Record)));
    // Zero limits do not mean "always": with nothing deleted there is nothing to pack.
    EXPECT_FALSE((table_upgrade::PackRule{0, 0}.due(10, 0, Record)));
}

TEST_F(TableRebuild, AMissingMemoFileSkipsTheRebuildAndLosesNoPointer)
{
    const std::vector<Disc> before = makeCurrent(QStringLiteral("discs.dbf"));
    RealFileSystem real;
    QTemporaryDir aside;
    // Moved aside instead of deleted, so that it can come back at the end. The table has a deleted
    // row, so without the missing memo a rebuild would be due.
    real.rename(folder + QStringLiteral("discs.dbt"), aside.path() + QStringLiteral("/discs.dbt"));
    const auto files = snapshot();

    Catalogue c(folder);
    const auto outcome = packingEveryDeletedRow(c.query, QStringLiteral("discs.dbf"));
    EXPECT_EQ(outcome.kind, table_upgrade::Outcome::Kind::MissingMemo);
    EXPECT_TRUE(outcome.note.contains(folder + QStringLiteral("discs.dbt")))
        << outcome.note.toStdString();
    EXPECT_TRUE(snapshot() == files);
    for (const Disc& d : c.discs(QStringLiteral("discs.dbf")))
        EXPECT_EQ(d.comm, QString()) << d.nam.toStdString();

    // The memo file comes back: every comment is there again.
    real.rename(aside.path() + QStringLiteral("/discs.dbt"), folder + QStringLiteral("discs.dbt"));
    // The comments can only reappear if the block numbers in the table file were left alone. A
    // rebuild without the memo would have written rows that no longer point to them.
    EXPECT_EQ(c.discs(QStringLiteral("discs.dbf")), before);
}

TEST_F(TableRebuild, ATableThatCannotBeWrittenIsLeftAsItIs)
{
    // Nothing to change, and a table a rebuild would pack.
    for (const bool packable : {false, true}) {
        SCOPED_TRACE(packable);
        const std::vector<Disc> before = packable ? makeCurrent(QStringLiteral("discs.dbf"))
                                                  : makeOrdinary(QStringLiteral("discs.dbf"));
        const auto files = snapshot();
        // The wrapper stands in for a folder without write permission, so this also works for
        // root. The table itself was made before through the real file system.
        Catalogue c(folder, std::make_shared<test::ReadOnlyFolder>(folder));
        const auto outcome = packingEveryDeletedRow(c.query, QStringLiteral("discs.dbf"));
        EXPECT_EQ(outcome.kind, table_upgrade::Outcome::Kind::ReadOnly);
        EXPECT_TRUE(outcome.note.contains(QStringLiteral("только для чтения")));
        EXPECT_TRUE(outcome.note.contains(QStringLiteral("Нет прав на изменение файла")))
            << outcome.note.toStdString();
        EXPECT_FALSE(outcome.note.contains(QStringLiteral("3201")));
        EXPECT_TRUE(snapshot() == files);
        EXPECT_EQ(c.discs(QStringLiteral("discs.dbf")), before);
        // Clears the folder, because the second round creates discs.dbf again.
        restore({});
    }
}

// The same with the real permissions, for a user who is not root.
TEST_F(TableRebuild, AReadOnlyFileOnDiskIsLeftAsItIs)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may write a read-only file";
    const std::vector<Disc> before = makeCurrent(QStringLiteral("discs.dbf"));
    // Done after the table is filled, since the inserts need to write. The folder itself stays
    // writable, so replacing a file by renaming another over it would still be possible; the
    // rebuild has to respect the permissions of the file.
    for (const QString& name : files())
        QFile::setPermissions(folder + name, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    const auto files = snapshot();
    Catalogue c(folder);
    EXPECT_EQ(packingEveryDeletedRow(c.query, QStringLiteral("discs.dbf")).kind,
              table_upgrade::Outcome::Kind::ReadOnly);
    EXPECT_TRUE(snapshot() == files);
    EXPECT_EQ(c.discs(QStringLiteral("discs.dbf")), before);
}

TEST_F(TableRebuild, RewritesWhenThatChangesSomething)
{
    // Each table gives a different reason to rebuild: old.dbf lacks COMM, short.dbf has NAM with
    // 50 characters instead of 100, and packable.dbf has a deleted row.
    Catalogue c(folder);
    c.run({QStringLiteral("create table old.dbf"), OldColumns});
    c.run({QStringLiteral("create table short.dbf"),
           QStringLiteral("(NAM char(50), TYP char(100), GEN char(100), OWN char(100), WHER "
                          "char(100), DAT date, DAT2 date, COMM memo)")});
    makeCurrent(QStringLiteral("packable.dbf"));
    for (const char* table : {"old.dbf", "short.dbf", "packable.dbf"}) {
        c.run({insert(QLatin1String(table), QStringLiteral("Дюна"))});
        EXPECT_EQ(packingEveryDeletedRow(c.query, QLatin1String(table)).kind,
                  table_upgrade::Outcome::Kind::Rebuilt)
            << table;
        // The second run must find nothing left to do. Otherwise the table would be rewritten on
        // every call.
        EXPECT_EQ(packingEveryDeletedRow(c.query, QLatin1String(table)).kind,
                  table_upgrade::Outcome::Kind::Unchanged)
            << table;
        const auto discs = c.discs(QLatin1String(table));
        ASSERT_FALSE(discs.empty());
        // The row was inserted last, so it has to be the last one after the rebuild as well.
        EXPECT_EQ(discs.back().nam, QStringLiteral("Дюна")) << table;
    }
}

// Columns that match are copied as the file holds them, bytes the table's code
// page leaves undefined included.
TEST_F(TableRebuild, MatchingColumnsAreCopiedByteForByte)
{
    const std::vector<Disc> before = makeCurrent(QStringLiteral("discs.dbf"));
    RealFileSystem real;
    const QString path = folder + QStringLiteral("discs.dbf");
    const auto loaded = TableData::load(real, path);
    const qint64 record = loaded->liveRecords()[1];
    // Position in the file of the GEN field of the second live row, Office: start of the record
    // plus the offset of the field within it.
    const qint64 genre = loaded->header().recordOffset(record) + loaded->header().fields[2].offset;
    real.write(path, genre, QByteArray("\x98\x98", 2)); // undefined in cp1251
    // Read after the two bytes were patched in, so the expected row contains them.
    const QByteArray row =
        real.read(path, loaded->header().recordOffset(record), loaded->header().recordLength);

    Catalogue c(folder);
    ASSERT_EQ(packingEveryDeletedRow(c.query, QStringLiteral("discs.dbf")).kind,
              table_upgrade::Outcome::Kind::Rebuilt);
    const auto rebuilt = TableData::load(real, path);
    ASSERT_EQ(rebuilt->recordCount(), 3);
    const QByteArray copied =
        real.read(path, rebuilt->header().recordOffset(1), rebuilt->header().recordLength);
    const int memo = rebuilt->header().fields[7].offset;
    // Every byte but the comment's block number, which the new memo file gives.
    EXPECT_EQ(copied.first(memo), row.first(memo));
    // Disc holds only the name and the comment, so the patched genre does not disturb this
    // comparison.
    EXPECT_EQ(c.discs(QStringLiteral("discs.dbf")), before);
}

// Fails every change the rebuild makes to the files, one at a time: the
// catalogue must still hold every disc with its comment, and the next rebuild
// must succeed.
TEST_F(TableRebuild, AFailureAtAnyChangeLeavesEveryDisc)
{
    const std::vector<Disc> before = makeCurrent(QStringLiteral("discs.dbf"));
    const auto fixture = snapshot();
    const int changes = changesOfARebuild();
    // Guards the loop below: with a count of zero it would not run at all and the test would pass
    // without checking anything.
    ASSERT_GT(changes, 4);
    for (int n = 1; n <= changes; ++n) {
        SCOPED_TRACE(n);
        restore(fixture); // the rebuild before packed it: nothing would be left to change
        auto faulty = std::make_shared<FaultyFileSystem>(std::make_shared<RealFileSystem>());
        {
            Catalogue c(folder, faulty);
            faulty->resetCount();
            faulty->failAt(n);
            // The exception is allowed but not required, because what counts is the state of the
            // files afterwards. An exception of another type still fails the test.
            try {
                packingEveryDeletedRow(c.query, QStringLiteral("discs.dbf"));
            } catch (const StoreError&) {
            }
        }
        Catalogue c(folder);
        // Checked before the next rebuild, which could otherwise hide a loss by repairing it.
        // Names and comments must both be there already at this point.
        EXPECT_EQ(c.discs(QStringLiteral("discs.dbf")), before);
        packingEveryDeletedRow(c.query, QStringLiteral("discs.dbf"));
        EXPECT_EQ(c.discs(QStringLiteral("discs.dbf")), before);
        EXPECT_EQ(files(), (QStringList{QStringLiteral("discs.dbf"), QStringLiteral("discs.dbt")}));
    }
}

// The process is killed at each change in turn: every disc is still readable,
// and the next rebuild puts the comments right and leaves no temporary file.
TEST_F(TableRebuild, AKillAtAnyChangeLosesNothing)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::vector<Disc> before = makeCurrent(QStringLiteral("discs.dbf"));
    const auto fixture = snapshot();
    // One past the last change too: the rebuild then finishes before the kill.
    const int changes = changesOfARebuild() + 1;
    for (int n = 1; n <= changes; ++n) {
        SCOPED_TRACE(n);
        restore(fixture); // the rebuild before packed it: nothing would be left to change
        EXPECT_EXIT(
            {
                auto faulty =
                    std::make_shared<FaultyFileSystem>(std::make_shared<RealFileSystem>());
                Catalogue c(folder, faulty);
                faulty->resetCount();
                faulty->failAt(n, FaultyFileSystem::Fault::Kill);
                packingEveryDeletedRow(c.query, QStringLiteral("discs.dbf"));
                std::raise(SIGKILL); // the rebuild finished before the n-th change
            },
            ::testing::KilledBySignal(SIGKILL), "");
        Catalogue c(folder);
        std::vector<QString> names;
        for (const Disc& d : c.discs(QStringLiteral("discs.dbf")))
            names.push_back(d.nam);
        // Only the number of rows is compared here, as the comments may need the next rebuild. The
        // full comparison with names and comments follows it.
        ASSERT_EQ(names.size(), before.size());
        packingEveryDeletedRow(c.query, QStringLiteral("discs.dbf"));
        EXPECT_EQ(c.discs(QStringLiteral("discs.dbf")), before);
        EXPECT_EQ(files(), (QStringList{QStringLiteral("discs.dbf"), QStringLiteral("discs.dbt")}));
    }
}

} // namespace
