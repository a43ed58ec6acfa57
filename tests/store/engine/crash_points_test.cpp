// SPDX-License-Identifier: GPL-3.0-or-later
// Every write of the table engine killed at every point: for each change k a
// writer makes (write, create, remove, rename, copy), a child process runs the
// statement over the fault injector and is ended by SIGKILL at change k, either
// before the change or (torn) after a write's first sectors went down. The
// parent then opens the catalogue with the real files and finds it holding
// either the state before the statement or the state after it: every committed
// row is there, and the interrupted row is whole or absent.

#include "store/CatalogueFixture.h"
#include "store/TableUpgrade.h"
#include "store/engine/Connection.h"
#include "store/engine/FaultyFileSystem.h"
#include "store/engine/FileSystem.h"
#include "store/engine/Query.h"
#include "store/engine/StoreError.h"
#include "support/ForwardingFiles.h"

#include <QDate>
#include <QDir>
#include <QTemporaryDir>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <sys/wait.h>
#include <unistd.h>

namespace korvel {
namespace {

using namespace fixture;

const QString NewTable = QStringLiteral("new.dbf");

// Part of a write, then death: the torn form of a crash that the fault
// injector (which throws after a torn write, so the writer could still clean
// up) does not give. The part ends at a sector boundary, as a disk tears a
// write; a write within one sector goes down whole. Other changes die before
// they are made.
class TornThenKilled final : public test::ForwardingFiles
{
public:
    TornThenKilled(std::shared_ptr<FileSystem> inner, int killAt)
        : ForwardingFiles(std::move(inner)), killAt_(killAt)
    {
    }

    void createFile(const QString& path, const QByteArray& bytes) override
    {
        if (strikes())
            die([&] {
                inner().createFile(path, bytes.left(FaultyFileSystem::landed(0, bytes.size())));
            });
        inner().createFile(path, bytes);
    }
    void write(const QString& path, qint64 offset, const QByteArray& bytes) override
    {
        if (strikes())
            die([&] {
                inner().write(path, offset,
                              bytes.left(FaultyFileSystem::landed(offset, bytes.size())));
            });
        inner().write(path, offset, bytes);
    }
    void removeFile(const QString& path) override
    {
        if (strikes())
            die([] {});
        inner().removeFile(path);
    }
    void renameFile(const QString& from, const QString& to) override
    {
        if (strikes())
            die([] {});
        inner().renameFile(from, to);
    }
    void copyFile(const QString& from, const QString& to) override
    {
        if (strikes())
            die([] {});
        inner().copyFile(from, to);
    }

private:
    bool strikes() { return ++changes_ == killAt_; }
    [[noreturn]] static void die(const std::function<void()>& half)
    {
        half();
        ::raise(SIGKILL);
        ::_exit(137);
    }

    int killAt_;
    int changes_ = 0;
};

// What a catalogue folder holds, as a reader sees it: for each table of
// interest its columns and rows, "missing" or the error it opens with.
using State = std::map<QString, QStringList>;

State stateOf(const QString& folder, const QStringList& tables)
{
    Connection connection;
    connectTo(connection, folder);
    State state;
    for (const QString& table : tables)
        state[table] = readTable(connection, table);
    return state;
}

struct Scenario
{
    const char* name;
    QStringList tables;                         // the tables whose state is compared
    std::function<void(Connection&)> setup;     // the committed rows
    std::function<void(Connection&)> statement; // the write under test
    std::function<void(Connection&)> settle;    // what the next use does first (or null)
};

std::vector<Scenario> scenarios()
{
    const QStringList discs{Discs};
    return {
        {"insert with a comment", discs, makeCurrentCatalogue,
         [](Connection& c) {
             exec(c, QStringLiteral("insert into discs.dbf (NAM, TYP, DAT2, COMM) "
                                    "values('Новый', 'MP3', :pd, :pl)"));
         },
         nullptr},
        {"update with a comment", discs, makeCurrentCatalogue,
         [](Connection& c) {
             exec(c, QStringLiteral("update discs.dbf set OWN='ты', DAT2=:pd, COMM=:pl "
                                    "where NAM='Фильм'"));
         },
         nullptr},
        {"delete of a row with a comment", discs, makeCurrentCatalogue,
         [](Connection& c) { exec(c, QStringLiteral("delete from discs.dbf where NAM='Альбом'")); },
         nullptr},
        {"create of a table with a memo column",
         {Discs, NewTable},
         makeCurrentCatalogue,
         [](Connection& c) {
             exec(c, QStringLiteral("create table new.dbf (NAM char(100), DAT date, COMM memo)"));
         },
         nullptr},
        {"rebuild of an older table", discs,
         [](Connection& c) {
             exec(c, QStringLiteral("create table discs.dbf (NAM char(100), TYP char(100), "
                                    "GEN char(100), OWN char(100), WHER char(100), DAT date)"));
             exec(c, QStringLiteral("insert into discs.dbf (NAM, TYP, DAT) values('Старый', 'CD', "
                                    ":pd)"));
             exec(c, QStringLiteral("insert into discs.dbf (NAM) values('Второй')"));
         },
         [](Connection& c) {
             Query query(c);
             table_upgrade::run(query, Discs);
         },
         [](Connection& c) {
             Query query(c);
             table_upgrade::recover(query);
         }},
        {"rebuild of a current table with comments and a deleted row", discs, makeCurrentCatalogue,
         [](Connection& c) {
             Query query(c);
             // Any deleted row is reason enough to pack here.
             table_upgrade::run(query, Discs, {}, QDateTime::currentDateTime(),
                                table_upgrade::PackRule{0, 0});
         },
         [](Connection& c) {
             Query query(c);
             table_upgrade::recover(query);
         }},
    };
}

// Runs the statement in a child over files; true when the child was killed.
bool killedInChild(const QString& folder, const std::function<std::shared_ptr<FileSystem>()>& files,
                   const std::function<void(Connection&)>& statement)
{
    const pid_t child = ::fork();
    if (child == 0) {
        try {
            Connection connection(files());
            connectTo(connection, folder);
            statement(connection);
        } catch (...) {
            ::_exit(2);
        }
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

struct Tally
{
    int points = 0;
    int rowsLost = 0;
};

// Committed rows the statement keeps (in the state before and after it) that
// a reader no longer finds.
int rowsLost(const State& before, const State& after, const State& found)
{
    int lost = 0;
    for (const auto& [table, rows] : before) {
        const QStringList& kept = after.at(table);
        const QStringList& seen = found.at(table);
        for (qsizetype r = 1; r < rows.size(); ++r) {
            // A rebuild adds COMM to an older table: a row counts as kept in either layout.
            const auto present = [&](const QStringList& list) {
                for (qsizetype i = 1; i < list.size(); ++i) {
                    if (list[i] == rows[r] || list[i].startsWith(rows[r] + u'|'))
                        return true;
                }
                return false;
            };
            if (present(kept) && !present(seen))
                ++lost;
        }
    }
    return lost;
}

// A state in a few lines: each table's first rows, each cut short.
std::string describe(const State& state)
{
    QStringList lines;
    for (const auto& [table, rows] : state) {
        lines << table + QLatin1Char(':');
        for (qsizetype r = 0; r < qMin<qsizetype>(rows.size(), 6); ++r)
            lines << QStringLiteral("  ") + rows[r].left(90).replace(u'\n', u' ');
    }
    return lines.join(u'\n').toStdString();
}

void runScenario(const Scenario& scenario, Tally& tally)
{
    SCOPED_TRACE(scenario.name);
    // The states before and after the statement, and the number of changes it makes.
    QTemporaryDir reference;
    ASSERT_TRUE(reference.isValid());
    int changes = 0;
    State before;
    State after;
    {
        const auto faulty = std::make_shared<FaultyFileSystem>(std::make_shared<RealFileSystem>());
        Connection connection(faulty);
        connectTo(connection, folderOf(reference));
        scenario.setup(connection);
        before = stateOf(folderOf(reference), scenario.tables);
        faulty->resetCount();
        scenario.statement(connection);
        changes = faulty->changes();
        after = stateOf(folderOf(reference), scenario.tables);
    }
    ASSERT_GT(changes, 0);

    std::printf("%-60s %d changes\n", scenario.name, changes);
    for (const bool torn : {false, true}) {
        for (int k = 1; k <= changes; ++k) {
            SCOPED_TRACE(
                QStringLiteral("%1 at change %2 of %3")
                    .arg(torn ? QStringLiteral("torn and killed") : QStringLiteral("killed"))
                    .arg(k)
                    .arg(changes)
                    .toStdString());
            QTemporaryDir dir;
            ASSERT_TRUE(dir.isValid());
            const QString folder = folderOf(dir);
            {
                Connection connection;
                connectTo(connection, folder);
                scenario.setup(connection);
            }
            const auto files = [torn, k]() -> std::shared_ptr<FileSystem> {
                const auto real = std::make_shared<RealFileSystem>();
                if (torn)
                    return std::make_shared<TornThenKilled>(real, k);
                auto faulty = std::make_shared<FaultyFileSystem>(real);
                faulty->failAt(k, FaultyFileSystem::Fault::Kill);
                return faulty;
            };
            ASSERT_TRUE(killedInChild(folder, files, scenario.statement));
            ++tally.points;

            // Straight after the crash the catalogue opens...
            const State raw = stateOf(folder, {Discs});
            EXPECT_FALSE(raw.at(Discs).first().startsWith(QStringLiteral("refused")))
                << raw.at(Discs).first().toStdString();
            // ...and once the next use has settled what the crash left, it is the
            // state before or after the statement.
            if (scenario.settle) {
                Connection connection;
                connectTo(connection, folder);
                scenario.settle(connection);
            }
            const State found = stateOf(folder, scenario.tables);
            tally.rowsLost += rowsLost(before, after, found);
            EXPECT_TRUE(found == before || found == after) << "found:\n"
                                                           << describe(found) << "\nbefore:\n"
                                                           << describe(before) << "\nafter:\n"
                                                           << describe(after);

            // The statement works again on what the crash left.
            if (found == before) {
                Connection connection;
                connectTo(connection, folder);
                EXPECT_NO_THROW(scenario.statement(connection));
                EXPECT_EQ(stateOf(folder, scenario.tables), after);
            }
        }
    }
}

TEST(CrashPoints, EveryWriterKilledAtEveryChangeLosesNoRow)
{
    Tally tally;
    for (const Scenario& scenario : scenarios())
        runScenario(scenario, tally);
    std::printf("crash points tried: %d, rows lost: %d\n", tally.points, tally.rowsLost);
    EXPECT_EQ(tally.rowsLost, 0);
    EXPECT_GT(tally.points, 0);
}

} // namespace
} // namespace korvel
