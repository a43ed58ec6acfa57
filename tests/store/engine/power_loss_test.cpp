// SPDX-License-Identifier: GPL-3.0-or-later
// Every kind of write Korvel makes, with the power cut at every change it
// makes. The fault injector keeps what the disk would hold: a file's bytes as
// of its last sync, a folder's names as of its last folder sync. At change k
// the power goes either while the change is on its way (its first sectors
// reach the disk, nothing else unsynced does) or just before it; one more
// cut comes after the statement is done. Where a cut leaves a journal, the
// reader that puts the old bytes back is cut in the same way at each of its
// changes. What is left must open as the state before the statement or after
// it, never a mix; a statement reported done must be there, down to the
// record count and code page byte of the header that other programs read;
// every row before it must be there.

#include "store/CatalogueFiles.h"
#include "store/CatalogueFixture.h"
#include "store/TableUpgrade.h"
#include "store/engine/Connection.h"
#include "store/engine/DbfLayout.h"
#include "store/engine/FaultyFileSystem.h"
#include "store/engine/Journal.h"
#include "store/engine/MemoryFileSystem.h"
#include "store/engine/Query.h"
#include "store/engine/StoreError.h"

#include <QDate>
#include <QtEndian>
#include <functional>
#include <gtest/gtest.h>
#include <map>

namespace korvel {
namespace {

using namespace fixture;

const QString Folder = QStringLiteral("/db/");
const QString CopyFolder = QStringLiteral("/copies/");
const QString Catalogue = Folder + Discs;
const QString Saved = CopyFolder + QStringLiteral("saved.dbf");
const QString NewTable = Folder + QStringLiteral("new.dbf");

std::shared_ptr<MemoryFileSystem> emptyDisk()
{
    auto disk = std::make_shared<MemoryFileSystem>();
    disk->addFolder(Folder);
    disk->addFolder(CopyFolder);
    return disk;
}

// A table as a reader sees it (fixture::readTable) through a connection of
// its own to the table's folder.
QStringList readTable(const std::shared_ptr<FileSystem>& files, const QString& path)
{
    Connection connection(files);
    connectTo(connection, FileSystem::folderOf(path));
    return fixture::readTable(connection, path.mid(path.lastIndexOf(u'/') + 1));
}

using State = std::map<QString, QStringList>;

State stateOf(const std::shared_ptr<FileSystem>& files, const QStringList& tables)
{
    State state;
    for (const QString& table : tables)
        state[table] = readTable(files, table);
    return state;
}

// What other dBase readers take from each table's header alone: its record
// count and its code page byte. After a statement reported done, the files on
// their own say what Korvel's reader sees.
State headersOf(const std::shared_ptr<FileSystem>& files, const QStringList& tables)
{
    State headers;
    for (const QString& table : tables) {
        const QByteArray head = files->exists(table) ? files->read(table, 0, 32) : QByteArray();
        headers[table] = {head.size() < 32
                              ? QStringLiteral("no header")
                              : QStringLiteral("%1 records, code page byte %2")
                                    .arg(qFromLittleEndian<quint32>(head.constData() + 4))
                                    .arg(quint8(head[dbf::LanguageDriverOffset]))};
    }
    return headers;
}

std::string describe(const State& state)
{
    QStringList lines;
    for (const auto& [table, rows] : state) {
        lines << table + QLatin1Char(':');
        for (const QString& row : rows)
            lines << QStringLiteral("  ") + row.left(90);
    }
    return lines.join(u'\n').toStdString();
}

void upgrade(Connection& c)
{
    Query query(c);
    table_upgrade::run(query, Discs);
}

void recover(Connection& c)
{
    Query query(c);
    table_upgrade::recover(query);
}

// A catalogue of an older layout (no COMM column), which the start rebuilds.
void makeOlderCatalogue(Connection& c)
{
    exec(c, QStringLiteral("create table discs.dbf (NAM char(100), TYP char(100), GEN char(100), "
                           "OWN char(100), WHER char(100), DAT date)"));
    exec(c, QStringLiteral("insert into discs.dbf (NAM, TYP, DAT) values('Старый', 'CD', :pd)"));
    exec(c, QStringLiteral("insert into discs.dbf (NAM, OWN) values('Второй', 'я')"));
    exec(c, QStringLiteral("insert into discs.dbf (NAM, OWN) values('Третий', 'я')"));
}

// The same with a code page byte no reader knows (another program's 0): the
// rebuild writes the rows in the code page their bytes show, then puts the
// byte back as it was.
void makeOlderCatalogueOfNoCodePage(Connection& c)
{
    makeOlderCatalogue(c);
    c.files().write(Catalogue, dbf::LanguageDriverOffset, QByteArray(1, '\0'));
    c.files().sync(Catalogue);
}

struct Scenario
{
    const char* name;
    QStringList tables;                         // whose state is compared
    std::function<void(Connection&)> setup;     // the rows before, written through the cut-off disk
    std::function<void(Connection&)> statement; // the write under test
    std::function<void(Connection&)> settle;    // what the next start does first, or null
};

std::function<void(Connection&)> statement(const char* text)
{
    return [text](Connection& c) { exec(c, QString::fromUtf8(text)); };
}

std::vector<Scenario> scenarios()
{
    const QStringList discs{Catalogue};
    return {
        {"insert without a comment", discs, makeCurrentCatalogue,
         statement("insert into discs.dbf (NAM, TYP, OWN, DAT) values('Новый', 'DVD', 'я', :pd)"),
         nullptr},
        {"insert with a comment", discs, makeCurrentCatalogue,
         statement("insert into discs.dbf (NAM, TYP, DAT2, COMM) values('Новый', 'MP3', :pd, :pl)"),
         nullptr},
        {"update of fields", discs, makeCurrentCatalogue,
         statement("update discs.dbf set TYP='Blu-ray', GEN='Драма', WHER='Анна', DAT=:pd "
                   "where NAM='Длинный'"),
         nullptr},
        {"update of the comment", discs, makeCurrentCatalogue,
         statement("update discs.dbf set COMM=:pl where NAM='Альбом'"), nullptr},
        {"update of fields and the comment of two rows", discs, makeCurrentCatalogue,
         statement("update discs.dbf set NAM='Тот же', OWN='ты', COMM=:pc where TYP<>'CD'"),
         nullptr},
        {"delete of one row", discs, makeCurrentCatalogue,
         statement("delete from discs.dbf where NAM='Альбом'"), nullptr},
        {"delete of two rows", discs, makeCurrentCatalogue,
         statement("delete from discs.dbf where NAM<>'Фильм'"), nullptr},
        {"delete *", discs, makeCurrentCatalogue, statement("delete * from discs.dbf"), nullptr},
        {"recall of two deleted rows", discs,
         [](Connection& c) {
             makeCurrentCatalogue(c);
             exec(c, QStringLiteral("delete from discs.dbf where NAM='Альбом'"));
         },
         statement("recall from discs.dbf records '1,4'"), nullptr},
        {"clear", discs, makeCurrentCatalogue,
         [](Connection& c) {
             Query query(c);
             catalogue_files::clear(query, Discs);
         },
         nullptr},
        {"create",
         {Catalogue, NewTable},
         makeCurrentCatalogue,
         statement("create table new.dbf (NAM char(100), DAT date, COMM memo)"),
         nullptr},
        {"start-up rebuild of an older layout", discs, makeOlderCatalogue, upgrade, recover},
        {"start-up rebuild of a table of no known code page", discs, makeOlderCatalogueOfNoCodePage,
         upgrade, recover},
        {"start-up rebuild dropping a deleted row", discs, makeCurrentCatalogue,
         [](Connection& c) {
             Query query(c);
             table_upgrade::run(query, Discs, {}, QDateTime::currentDateTime(),
                                table_upgrade::PackRule{0, 0});
         },
         recover},
        {"save as",
         {Catalogue, Saved},
         makeCurrentCatalogue,
         [](Connection& c) {
             catalogue_files::copy(c.files(), Folder, Discs, CopyFolder,
                                   QStringLiteral("saved.dbf"));
         },
         nullptr},
    };
}

struct Size
{
    int kinds = 0;
    int points = 0;
    int rollBackPoints = 0; // of them, cuts of the reader that rolls a journal back
};

// Runs setup and then the statement on a fresh disk through the fault
// injector, cut at change k (after the statement when k is past its last).
std::shared_ptr<MemoryFileSystem> cutAt(const Scenario& scenario, int k,
                                        FaultyFileSystem::Fault fault, bool& reportedDone)
{
    const auto disk = emptyDisk();
    const auto faulty = std::make_shared<FaultyFileSystem>(disk);
    Connection connection(faulty);
    connectTo(connection, Folder);
    scenario.setup(connection);
    faulty->resetCount();
    faulty->failAt(k, fault);
    reportedDone = false;
    try {
        scenario.statement(connection);
        reportedDone = true;
    } catch (const StoreError&) {
        EXPECT_TRUE(faulty->powerLost()) << "failed without a power cut";
    }
    faulty->cutPower();
    return disk;
}

// What the next start and the next reader do with what the cut left: the
// scenario's own first step, then reading every table (which rolls back a
// journal left behind). Failures are what a cut during them leaves.
void settleAndRead(const Scenario& scenario, const std::shared_ptr<FileSystem>& files)
{
    if (scenario.settle) {
        Connection connection(files);
        connectTo(connection, Folder);
        try {
            scenario.settle(connection);
        } catch (const StoreError&) {
        }
    }
    stateOf(files, scenario.tables);
}

struct Expected
{
    State before;
    State after;
    State headersAfter;
};

// What is left must be the state before or after the statement, and the
// state after when the statement was reported done, its headers included.
void check(const Scenario& scenario, const std::shared_ptr<MemoryFileSystem>& disk,
           bool reportedDone, const Expected& expected)
{
    settleAndRead(scenario, disk);
    const State found = stateOf(disk, scenario.tables);
    // A cut while a spent leftover is cleared away is passed over, and
    // the statement is reported done: then it must be there.
    if (reportedDone) {
        EXPECT_EQ(found, expected.after) << "a statement reported done is lost:\n"
                                         << describe(found);
        EXPECT_EQ(headersOf(disk, scenario.tables), expected.headersAfter)
            << "the table's header does not say what was done:\n"
            << describe(headersOf(disk, scenario.tables));
    } else {
        EXPECT_TRUE(found == expected.before || found == expected.after)
            << "found:\n"
            << describe(found) << "\nbefore:\n"
            << describe(expected.before) << "\nafter:\n"
            << describe(expected.after);
    }
    // Reading put back and removed whatever journal the cut left.
    for (const QString& table : scenario.tables)
        EXPECT_FALSE(disk->exists(Journal::pathFor(table)));
}

bool journalLeft(const Scenario& scenario, const std::shared_ptr<MemoryFileSystem>& disk)
{
    for (const QString& table : scenario.tables) {
        if (disk->exists(Journal::pathFor(table)))
            return true;
    }
    return false;
}

// The cut left a journal: the power goes again at every change of the reader
// that puts the old bytes back, and what is left then is checked as well.
void cutTheRollBack(const Scenario& scenario, int k, FaultyFileSystem::Fault fault,
                    const Expected& expected, Size& size)
{
    bool reportedDone = false;
    int changes = 0;
    {
        const auto disk = cutAt(scenario, k, fault, reportedDone);
        const auto counting = std::make_shared<FaultyFileSystem>(disk);
        settleAndRead(scenario, counting);
        changes = counting->changes();
    }
    for (const auto again :
         {FaultyFileSystem::Fault::PowerCut, FaultyFileSystem::Fault::PowerLost}) {
        for (int j = 1; j <= changes + 1; ++j) {
            if (j > changes && again == FaultyFileSystem::Fault::PowerLost)
                continue;
            SCOPED_TRACE(QStringLiteral("and again at change %1 of %2 of the roll-back")
                             .arg(j)
                             .arg(changes)
                             .toStdString());
            ++size.points;
            ++size.rollBackPoints;
            const auto disk = cutAt(scenario, k, fault, reportedDone);
            const auto faulty = std::make_shared<FaultyFileSystem>(disk);
            faulty->failAt(j, again);
            settleAndRead(scenario, faulty);
            faulty->cutPower();
            check(scenario, disk, reportedDone, expected);
        }
    }
}

void runScenario(const Scenario& scenario, Size& size)
{
    SCOPED_TRACE(scenario.name);
    // The states before and after, on a disk that loses nothing.
    int changes = 0;
    Expected expected;
    {
        const auto disk = emptyDisk();
        const auto counting = std::make_shared<FaultyFileSystem>(disk);
        Connection connection(counting);
        connectTo(connection, Folder);
        scenario.setup(connection);
        expected.before = stateOf(disk, scenario.tables);
        counting->resetCount();
        scenario.statement(connection);
        changes = counting->changes();
        expected.after = stateOf(disk, scenario.tables);
        expected.headersAfter = headersOf(disk, scenario.tables);
    }
    ASSERT_GT(changes, 0);
    ++size.kinds;
    std::printf("%-48s %3d changes\n", scenario.name, changes);

    for (const auto fault :
         {FaultyFileSystem::Fault::PowerCut, FaultyFileSystem::Fault::PowerLost}) {
        for (int k = 1; k <= changes + 1; ++k) {
            const bool afterwards = k > changes;
            SCOPED_TRACE(QStringLiteral("power %1 change %2 of %3")
                             .arg(afterwards ? QStringLiteral("cut after the last")
                                  : fault == FaultyFileSystem::Fault::PowerCut
                                      ? QStringLiteral("cut during")
                                      : QStringLiteral("lost before"))
                             .arg(k)
                             .arg(changes)
                             .toStdString());
            if (afterwards && fault == FaultyFileSystem::Fault::PowerLost)
                continue; // the same as the cut after the statement
            ++size.points;
            bool reportedDone = false;
            const auto disk = cutAt(scenario, k, fault, reportedDone);
            if (afterwards) {
                EXPECT_TRUE(reportedDone);
            }
            const bool rollBack = journalLeft(scenario, disk);
            check(scenario, disk, reportedDone, expected);
            if (rollBack)
                cutTheRollBack(scenario, k, fault, expected, size);
        }
    }
}

TEST(PowerLoss, EveryStatementCutAtEveryChangeIsThereWholeOrNotAtAll)
{
    Size size;
    for (const Scenario& scenario : scenarios())
        runScenario(scenario, size);
    std::printf("power cuts: %d statement kinds, %d cuts (%d of them during a roll-back)\n",
                size.kinds, size.points, size.rollBackPoints);
    EXPECT_EQ(size.kinds, int(scenarios().size()));
}

// A rewrite in place that a cut tears between sectors is put back from the
// journal by the next reader, before it reads anything.
TEST(PowerLoss, AJournalLeftBehindIsRolledBackBeforeTheTableIsRead)
{
    const auto disk = emptyDisk();
    Connection connection(disk);
    connectTo(connection, Folder);
    makeCurrentCatalogue(connection);
    const QStringList rows = readTable(disk, Catalogue);
    const QByteArray table = disk->contents(Catalogue);

    // What an update of every field of the first row leaves when the power
    // goes with only its first sector on the disk.
    const auto faulty = std::make_shared<FaultyFileSystem>(disk);
    Connection cut(faulty);
    connectTo(cut, Folder);
    faulty->resetCount();
    faulty->failAt(4, FaultyFileSystem::Fault::PowerCut); // memo entry, memo header, journal, row
    EXPECT_THROW(exec(cut, QStringLiteral("update discs.dbf set NAM='Другой', TYP='X', GEN='Y', "
                                          "OWN='Z', WHER='W', DAT=:pd, DAT2=:pd, COMM=:pl "
                                          "where NAM='Альбом'")),
                 StoreError);
    ASSERT_TRUE(disk->exists(Journal::pathFor(Catalogue)));
    EXPECT_NE(disk->contents(Catalogue), table) << "the cut left the row as it was";

    EXPECT_EQ(readTable(disk, Catalogue), rows);
    EXPECT_EQ(disk->contents(Catalogue), table);
    EXPECT_FALSE(disk->exists(Journal::pathFor(Catalogue)));
}

} // namespace
} // namespace korvel
