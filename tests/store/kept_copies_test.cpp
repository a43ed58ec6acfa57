// SPDX-License-Identifier: GPL-3.0-or-later
// The copies kept before Korvel replaces a catalogue's files: where they go,
// what they hold, how many stay, and putting one back.
#include "store/KeptCopies.h"
#include "store/TableUpgrade.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <map>
#include <sys/stat.h>

#include "store/QueryStatement.h"
#include "store/engine/Connection.h"
#include "store/engine/FileSystem.h"
#include "store/engine/Query.h"
#include "store/engine/ShortDate.h"
#include "store/engine/StoreError.h"

namespace korvel::kept_copies {
namespace {

const QString T = QStringLiteral("discs.dbf");
// The milliseconds matter: the pack test compares a copy's listed time with this value, so a time
// cut to whole seconds would not match. Other tests add seconds to it to fix the order of the
// copies.
const QDateTime Now(QDate(2026, 12, 20), QTime(18, 30, 5, 123));

// The python interpreter that has Debian's python3-dbfread, if any.
QString dbfreadPython()
{
    // The system interpreter is tried before whatever PATH offers, because a Debian package
    // installs its module for the system one. Each candidate has to import dbfread itself, not
    // just start.
    for (const char* python : {"/usr/bin/python3", "python3"}) {
        QProcess probe;
        probe.start(QLatin1String(python),
                    {QStringLiteral("-c"), QStringLiteral("import dbfread")});
        // waitForFinished also returns false when the program could not be started, so an absent
        // interpreter simply leads to the next candidate. The exit code means something only after
        // a normal exit.
        if (probe.waitForFinished(30000) && probe.exitStatus() == QProcess::NormalExit &&
            probe.exitCode() == 0)
            return QLatin1String(python);
    }
    return {};
}

// Sets up a real catalogue in one temporary folder and the root for its copies in another, so a
// test can tell a write beside the catalogue from a write among the copies. Tests change the
// catalogue through SQL and check it through titles() or file digests.
class KeptCopies : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The insert statements write dates as text, such as '01.02.2024', so the format has to be
        // set before the first of them runs.
        ShortDate::setFormatForTesting(QStringLiteral("dd.MM.yyyy"));
        // The closing slash is needed: paths are built by plain joining, as in folder + T.
        folder = catalogueDir.path() + QLatin1Char('/');
        place.root = dataDir.path() + QStringLiteral("/Korvel/copies/");
        connection.setConnectionText(Connection::connectionTextFor(folder));
        connection.connect();
        // The memo column COMM is what gives the catalogue its second file, discs.dbt. A copy has
        // to hold both files to be complete.
        run(QStringLiteral("create table discs.dbf (NAM char(100), TYP char(100), GEN char(100), "
                           "OWN char(100), WHER char(100), DAT date, DAT2 date, COMM memo)"));
    }
    void TearDown() override { ShortDate::setFormatForTesting(QString()); }

    void run(const QString& statement)
    {
        Query q(connection);
        executeStatement(q, statement);
    }
    // The title and comment are bound as parameters, so line breaks and quotes in them need no
    // escaping in the statement.
    void add(const QString& title, const QString& comment = QStringLiteral("заметка"))
    {
        Query q(connection);
        setStatement(q,
                     {QStringLiteral("insert into discs.dbf (nam, typ, own, wher, dat, comm) "
                                     "values(:n, 'CD', 'Анна', 'Анна', '01.02.2024', :c)")},
                     {{QStringLiteral("n"), title}, {QStringLiteral("c"), comment}});
        q.execute();
    }
    // Gives "NAM|COMM" for each row in reading order, so comparing two lists also compares row
    // order and the memo text kept in discs.dbt. Rows marked as deleted do not appear.
    QStringList titles()
    {
        Query q(connection);
        openStatement(q, QStringLiteral("select * from discs.dbf"));
        QStringList result;
        for (q.first(); !q.eof(); q.next())
            result << q.field(QStringLiteral("NAM")) + u'|' + q.field(QStringLiteral("COMM"));
        return result;
    }
    // Every file under the catalogue's folder with a digest of its bytes.
    std::map<QString, QByteArray> catalogueFiles() const
    {
        // Comparing two of these maps shows a file added, removed, renamed or changed. Digests
        // keep the maps small even when the table holds tens of thousands of records.
        std::map<QString, QByteArray> files;
        QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::ReadOnly));
            files[path] = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1);
        }
        return files;
    }

    // Members are destroyed in reverse order, so the query and the connection go before the
    // temporary folders that hold their files.
    QTemporaryDir catalogueDir;
    QTemporaryDir dataDir;
    QString folder;
    Place place;
    Connection connection{std::make_shared<RealFileSystem>()};
    Query query{connection};
};

TEST_F(KeptCopies, APackKeepsTheOldFilesReadableByOtherToolsWithEveryDisc)
{
    // Enough deleted rows for the start's rule: half of 65 536, some 17 MB.
    add(QStringLiteral("Оставить"), QStringLiteral("первый\r\nвторой"));
    add(QStringLiteral("Удалить"));
    // Each pass doubles the table: 2 rows become 2 * 2^15 = 65536, half with each title. The
    // delete that follows therefore marks 32768 rows and leaves 32768.
    for (int i = 0; i < 15; ++i)
        run(QStringLiteral("insert into discs.dbf select * from discs.dbf"));
    run(QStringLiteral("delete from discs.dbf where nam='Удалить'"));
    // Taken after the delete and before the rebuild, so the digests describe the files with their
    // deleted records still inside, which is what the copy has to match.
    const auto before = catalogueFiles();

    EXPECT_EQ(table_upgrade::run(query, T, place, Now).kind, table_upgrade::Outcome::Kind::Rebuilt);

    const std::vector<KeptCopy> copies = list(place.root, folder, T);
    ASSERT_EQ(copies.size(), 1u);
    const KeptCopy& copy = copies[0];
    EXPECT_TRUE(copy.sound) << copy.problem.toStdString();
    EXPECT_EQ(copy.reason, Reason::Pack);
    EXPECT_EQ(reasonText(copy.reason), QStringLiteral("перед упаковкой"));
    // The count covers the rows still present, not the 65536 records that the copied file
    // physically holds.
    EXPECT_EQ(copy.discs, 32768);
    EXPECT_EQ(copy.time, Now);
    EXPECT_TRUE(copy.folder.startsWith(catalogueFolder(place.root, folder, T)));
    // The copy is the old files themselves, byte for byte.
    for (const QString& name : {T, QStringLiteral("discs.dbt")}) {
        QFile file(copy.folder + name);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        EXPECT_EQ(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1),
                  before.at(folder + name));
    }

    // korvel-sql reads every disc of the copy.
    QProcess sql;
    sql.start(QStringLiteral(KORVEL_SQL_TOOL),
              {copy.folder, QStringLiteral("select count (1) from discs.dbf")});
    ASSERT_TRUE(sql.waitForFinished(60000));
    EXPECT_EQ(sql.exitCode(), 0) << sql.readAllStandardError().toStdString();
    // Only the last line of the output is compared, so a heading printed above the number does no
    // harm.
    EXPECT_EQ(QString::fromUtf8(sql.readAllStandardOutput()).trimmed().split(u'\n').last(),
              QStringLiteral("32768"));

    // So does python3-dbfread, comments included.
    const QString interpreter = dbfreadPython();
    // The skip leaves the test at this point, so the checks above have run even where dbfread is
    // absent.
    if (interpreter.isEmpty())
        GTEST_SKIP() << "python3-dbfread is not installed";
    QProcess python;
    // The backslashes are doubled so that Python, not C++, turns \r\n into a line break. dbfread
    // passes over records marked as deleted, and the script prints the row count and then the
    // number of rows with the expected memo text.
    python.start(interpreter,
                 {QStringLiteral("-c"),
                  QStringLiteral("import dbfread, sys\n"
                                 "t = dbfread.DBF(sys.argv[1], encoding='cp1251')\n"
                                 "rows = list(t)\n"
                                 "print(len(rows), sum(r['COMM'] == 'первый\\r\\nвторой' for r in "
                                 "rows))\n"),
                  copy.folder + T});
    ASSERT_TRUE(python.waitForFinished(60000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    EXPECT_EQ(QString::fromUtf8(python.readAllStandardOutput()).trimmed(),
              QStringLiteral("32768 32768"));
}

TEST_F(KeptCopies, CostALinkWhereTheFoldersShareAFileSystem)
{
    add(QStringLiteral("Один"));
    // The word struct is required because a function is also called stat. The braces start the
    // variable at zero.
    struct stat table
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(folder + T).constData(), &table), 0);
    const KeptCopy copy = keep(place, folder, T, Reason::Import, 1, Now);
    struct stat kept
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(copy.folder + T).constData(), &kept), 0);
    // Inode numbers identify a file only within one device, and a hard link cannot cross devices,
    // so the comparison below needs equal device numbers first.
    if (kept.st_dev != table.st_dev)
        GTEST_SKIP() << "the temporary folders lie on two file systems";
    // The same inode under two names is a hard link: the copy took no space for the table's data.
    // It also means that a write into the catalogue's file in place would show in the copy.
    EXPECT_EQ(kept.st_ino, table.st_ino);
}

TEST_F(KeptCopies, NothingIsWrittenIntoTheCataloguesFolder)
{
    add(QStringLiteral("Один"));
    run(QStringLiteral("delete from discs.dbf where nam='Один'"));
    add(QStringLiteral("Два"));
    const auto before = catalogueFiles();
    const KeptCopy copy = keep(place, folder, T, Reason::Import, 1, Now);
    // Pruning to zero removes the copy just made. Where the copy is a hard link, this must take
    // away the link alone and leave the catalogue's own name and bytes as they were.
    prune(place.root, folder, T, 0);
    EXPECT_EQ(catalogueFiles(), before);
    EXPECT_FALSE(copy.folder.startsWith(folder));
}

TEST_F(KeptCopies, OnlyTheNewestCountStay)
{
    add(QStringLiteral("Один"));
    // No test code prunes here: keep() itself holds the number down to place.count. The loop
    // stores 0 to 4 as disc counts, which serve as labels, and the newest three, 4, 3 and 2, are
    // left in that order.
    place.count = 3;
    for (int i = 0; i < 5; ++i)
        keep(place, folder, T, Reason::Pack, i, Now.addSecs(i));
    const std::vector<KeptCopy> copies = list(place.root, folder, T);
    ASSERT_EQ(copies.size(), 3u);
    EXPECT_EQ(copies[0].discs, 4);
    EXPECT_EQ(copies[1].discs, 3);
    EXPECT_EQ(copies[2].discs, 2);
    // Two in the same millisecond are both kept.
    keep(place, folder, T, Reason::Pack, 7, Now.addSecs(4));
    EXPECT_EQ(list(place.root, folder, T).size(), 3u);
    // Another catalogue of the same name in another folder has copies of its own.
    EXPECT_TRUE(list(place.root, folder + QStringLiteral("other/"), T).empty());
}

TEST_F(KeptCopies, RestoreBringsTheCopyBackAndKeepsWhatWasThere)
{
    add(QStringLiteral("Первый"), QStringLiteral("с комментарием"));
    add(QStringLiteral("Второй"));
    const QStringList original = titles();
    // The statements below write into the existing table instead of replacing it. WrittenInPlace
    // tells keep() so, since a copy sharing the file's bytes would change along with the
    // catalogue.
    const KeptCopy copy =
        keep(place, folder, T, Reason::Import, 2, Now, Afterwards::WrittenInPlace);
    run(QStringLiteral("delete * from discs.dbf"));
    add(QStringLiteral("Новый"), QStringLiteral("после"));
    const QStringList changed = titles();

    // A restore first keeps the present state as a copy of its own, dated by the time passed here.
    // That is why two copies are listed afterwards, the newer with Reason::Restore and one disc.
    table_upgrade::restore(query, T, copy, place, Now.addSecs(60));
    EXPECT_EQ(titles(), original);

    std::vector<KeptCopy> copies = list(place.root, folder, T);
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(copies[0].reason, Reason::Restore);
    EXPECT_EQ(copies[0].discs, 1);
    // And back again: the state before the restore was kept whole.
    table_upgrade::restore(query, T, copies[0], place, Now.addSecs(120));
    EXPECT_EQ(titles(), changed);
    // The copy restored first is still there to be restored again.
    copies = list(place.root, folder, T);
    // Newest first, the list holds the copies of 120 seconds, of 60 seconds and of Now, so index 2
    // is the import copy.
    ASSERT_EQ(copies.size(), 3u);
    EXPECT_TRUE(copies[2].sound);
    table_upgrade::restore(query, T, copies[2], place, Now.addSecs(180));
    EXPECT_EQ(titles(), original);
    // Three restores leave just the table and its memo file in the folder, with no temporary or
    // set-aside files.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), (QStringList{"discs.dbf", "discs.dbt"}));
}

TEST_F(KeptCopies, TheLoanHistoryIsKeptAndRestoredWithItsCatalogue)
{
    add(QStringLiteral("Первый"));
    run(QStringLiteral("create table discs_loans.dbf (NAM char(100), WHO char(100), "
                       "OWN char(100), DAT_OUT date, DAT_DUE date, DAT_BACK date)"));
    run(QStringLiteral("insert into discs_loans.dbf (nam, who, own, dat_out) "
                       "values('Первый', 'Борис', 'Анна', '01.02.2024')"));
    const auto loans = [&] {
        QFile file(folder + QStringLiteral("discs_loans.dbf"));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    };
    // The raw bytes are compared instead of rows, so a change in the header or in a deleted record
    // would be noticed too.
    const QByteArray before = loans();
    const KeptCopy copy = keep(place, folder, T, Reason::Pack, 1, Now);
    EXPECT_EQ(copy.history, QStringLiteral("discs_loans.dbf"));

    // A loan after the copy leaves the copy's history as it was.
    run(QStringLiteral("insert into discs_loans.dbf (nam, who, own, dat_out) "
                       "values('Первый', 'Вера', 'Анна', '02.02.2024')"));
    const QByteArray after = loans();
    // If the insert had not changed the file, the comparison of the copy with the earlier bytes
    // would prove nothing.
    ASSERT_NE(after, before);
    QFile kept(copy.folder + copy.history);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), before);
    kept.close();

    table_upgrade::restore(query, T, copy, place, Now.addSecs(60));
    EXPECT_EQ(loans(), before);
    // The history of the state restored over is in its own copy.
    const std::vector<KeptCopy> copies = list(place.root, folder, T);
    ASSERT_EQ(copies.size(), 2u);
    ASSERT_EQ(copies[0].history, QStringLiteral("discs_loans.dbf"));
    QFile present(copies[0].folder + copies[0].history);
    ASSERT_TRUE(present.open(QIODevice::ReadOnly));
    EXPECT_EQ(present.readAll(), after);
}

TEST_F(KeptCopies, ADamagedCopyIsListedAsSuchAndCannotBeRestored)
{
    add(QStringLiteral("Первый"));
    // The three copies get different damage: cut a shortened table, gone a lost memo file and bare
    // a lost copy.ini. Their times differ by a second each.
    const KeptCopy cut = keep(place, folder, T, Reason::Pack, 1, Now);
    const KeptCopy gone = keep(place, folder, T, Reason::Pack, 1, Now.addSecs(1));
    const KeptCopy bare = keep(place, folder, T, Reason::Pack, 1, Now.addSecs(2));
    // The copies share the table's bytes: break copies of their own.
    for (const KeptCopy& c : {cut, gone, bare}) {
        // QFile::copy does not overwrite, so the old name has to go first. Removing it also ends
        // any sharing with the catalogue, which the resize below would otherwise shorten as well.
        ASSERT_TRUE(QFile::remove(c.folder + T));
        ASSERT_TRUE(QFile::copy(folder + T, c.folder + T));
    }
    // The header of a table with eight fields takes 32 + 8 * 32 + 1 = 289 bytes, so a cut at 100
    // falls among the field descriptions.
    ASSERT_TRUE(QFile::resize(cut.folder + T, 100));
    ASSERT_TRUE(QFile::remove(gone.folder + QStringLiteral("discs.dbt")));
    ASSERT_TRUE(QFile::remove(bare.folder + QStringLiteral("copy.ini")));
    const QStringList before = titles();
    for (const KeptCopy& listed : list(place.root, folder, T)) {
        EXPECT_FALSE(listed.sound) << listed.folder.toStdString();
        EXPECT_FALSE(listed.problem.isEmpty());
        // The refusal has to come before anything is changed: the catalogue reads as before, and
        // the list still has three copies, with none added for the state before a restore.
        EXPECT_THROW(table_upgrade::restore(query, T, listed, place, Now.addSecs(9)), StoreError);
    }
    EXPECT_EQ(titles(), before);
    EXPECT_EQ(list(place.root, folder, T).size(), 3u);
}

} // namespace
} // namespace korvel::kept_copies
