// SPDX-License-Identifier: GPL-3.0-or-later
// A failure or a crash at any write of a statement leaves a table that opens,
// with the old rows and the new row whole or absent.

#include "store/engine/Connection.h"
#include "store/engine/FaultyFileSystem.h"
#include "store/engine/MemoryFileSystem.h"
#include "store/engine/Query.h"
#include "store/engine/ShortDate.h"
#include "store/engine/StoreError.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

namespace korvel {
namespace {

// Breaks statements at a chosen change to the files and checks what remains. A FaultyFileSystem
// wraps a working file system, counts the changes and at the chosen one throws, tears the write or
// kills the process. The sweeps raise that number from 1 until the statement goes through, so no
// test has to know how many writes a statement makes. Where whole rows are compared after a fault,
// a second connection on the unwrapped file system seeds and reads the table, which keeps that
// work out of the count. The last test needs no wrapper: a real folder stands in the table's
// place.
const QString Folder = QStringLiteral("/db/");

// A StoreError passes straight through to the caller, which is how the tests learn that a fault
// was met.
void run(Connection& connection, const QString& statement)
{
    Query query(connection);
    query.addLine(statement);
    query.execute();
}

// Needs the dd.MM.yyyy format set beforehand, because the date is given as text. The second row
// has no date, so its middle part in rows() is blank.
void seed(Connection& connection)
{
    run(connection, QStringLiteral("create table d.dbf (NAM char(20), DAT date, COMM memo)"));
    run(connection,
        QStringLiteral("insert into d.dbf (nam, dat, comm) values('one', '01.01.2024', 'first')"));
    run(connection, QStringLiteral("insert into d.dbf (nam, comm) values('two', 'second')"));
}

// Every row of the table as "NAM|DAT|COMM".
QStringList rows(Connection& connection)
{
    Query query(connection);
    query.addLine(QStringLiteral("select * from d.dbf"));
    query.open();
    QStringList all;
    for (; !query.eof(); query.next()) {
        all << query.field(QStringLiteral("NAM")) + u'|' + query.field(QStringLiteral("DAT")) +
                   u'|' + query.field(QStringLiteral("COMM"));
    }
    return all;
}

const QStringList OldRows = {QStringLiteral("one|01.01.2024|first"), QStringLiteral("two||second")};

// A run that throws must leave either OldRows or `after`; one that returns must leave exactly
// `after`.
struct Statement
{
    const char* name;
    QString text;
    QStringList after; // the rows when the statement went through
};

class Faults : public ::testing::TestWithParam<FaultyFileSystem::Fault>
{
protected:
    void SetUp() override { ShortDate::setFormatForTesting(QStringLiteral("dd.MM.yyyy")); }
    void TearDown() override { ShortDate::setFormatForTesting({}); }
};

// Each k gets a newly seeded table, so no fault builds on the damage of an earlier one. A
// statement making 4 changes would fail for k = 1 to 4 and go through at 5, which ends its sweep.
TEST_P(Faults, AFailureAtAnyWriteLeavesTheOldOrTheNewRows)
{
    // One byte a letter in cp1251: 600 bytes and the 8-byte memo header pass one 512-byte block
    // but fit in two.
    const QString comment = QString(600, u'ж'); // two memo blocks
    const std::vector<Statement> statements = {
        {"insert",
         QStringLiteral("insert into d.dbf (nam, dat, comm) values('three', '03.03.2024', '%1')")
             .arg(comment),
         OldRows + QStringList{QStringLiteral("three|03.03.2024|") + comment}},
        {"update",
         QStringLiteral("update d.dbf set dat='04.04.2024', comm='changed' where nam='two'"),
         {OldRows[0], QStringLiteral("two|04.04.2024|changed")}},
        {"delete", QStringLiteral("delete from d.dbf where nam='one'"), {OldRows[1]}},
    };
    const bool torn = GetParam() == FaultyFileSystem::Fault::Torn;
    for (const Statement& statement : statements) {
        // A torn write inside a record rewritten in place is beyond what the
        // order of writes can protect; appends are covered for it.
        if (torn && statement.text.startsWith(QLatin1String("update")))
            continue;
        bool wentThrough = false;
        for (int k = 1; !wentThrough && k < 50; ++k) {
            SCOPED_TRACE(std::string(statement.name) + " failing at write " + std::to_string(k));
            auto memory = std::make_shared<MemoryFileSystem>();
            memory->addFolder(Folder);
            Connection clean(memory);
            clean.setConnectionText(Connection::connectionTextFor(Folder));
            seed(clean);

            // Wraps the same memory files, so `failing` works on the table just seeded and `clean`
            // sees whatever it leaves. Change 1 is the first one made through this wrapper.
            auto faulty = std::make_shared<FaultyFileSystem>(memory);
            faulty->failAt(k, GetParam());
            Connection failing(faulty);
            failing.setConnectionText(Connection::connectionTextFor(Folder));
            try {
                run(failing, statement.text);
                wentThrough = true;
                // Success counts only if change k was never reached; a count of k or more would
                // mean that the fault was swallowed.
                EXPECT_LT(faulty->changes(), k);
            } catch (const StoreError&) {
                // At most the end mark put back after the failed change.
                EXPECT_GE(faulty->changes(), k);
                EXPECT_LE(faulty->changes(), k + 1);
            }
            const QStringList after = rows(clean);
            if (wentThrough) {
                EXPECT_EQ(after, statement.after);
            } else {
                // A throw does not prove that nothing was stored, since the fault may come after
                // the new row already counts. Both complete states pass, a mixture does not.
                EXPECT_TRUE(after == OldRows || after == statement.after)
                    << after.join(u'\n').toStdString();
            }
            // The table stays writable after the failure.
            run(clean, QStringLiteral("insert into d.dbf (nam, comm) values('next', 'memo')"));
            EXPECT_EQ(rows(clean).last(), QStringLiteral("next||memo"));
        }
        EXPECT_TRUE(wentThrough) << statement.name;
    }
}

// Kill is left out because it would end the test process itself; FaultKill gives it a child
// process.
INSTANTIATE_TEST_SUITE_P(ThrowAndTorn, Faults,
                         ::testing::Values(FaultyFileSystem::Fault::Throw,
                                           FaultyFileSystem::Fault::Torn));

// Uses a real directory because a forked child has its own copy of memory: what it changed in a
// MemoryFileSystem would never reach the parent. The parent seeds, waits for the child to end and
// only then reads.
TEST(FaultKill, AnInsertKilledAtAnyWriteLeavesTheOldOrTheNewRows)
{
    ShortDate::setFormatForTesting(QStringLiteral("dd.MM.yyyy"));
    bool wentThrough = false;
    for (int k = 1; !wentThrough && k < 20; ++k) {
        SCOPED_TRACE("killed at write " + std::to_string(k));
        QTemporaryDir dir;
        const QString folder = dir.path() + u'/';
        auto real = std::make_shared<RealFileSystem>();
        Connection clean(real);
        clean.setConnectionText(Connection::connectionTextFor(folder));
        seed(clean);

        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child must leave through _exit on both paths. Returning would run the destructor of
        // `dir`, deleting the folder the parent is about to read, and would carry on with the
        // remaining tests in a second process.
        if (child == 0) {
            auto faulty = std::make_shared<FaultyFileSystem>(real);
            faulty->failAt(k, FaultyFileSystem::Fault::Kill);
            Connection failing(faulty);
            failing.setConnectionText(Connection::connectionTextFor(folder));
            try {
                run(failing,
                    QStringLiteral("insert into d.dbf (nam, comm) values('three', 'third')"));
            } catch (...) {
                ::_exit(2);
            }
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // Exit code 0 means that the insert finished before write k came up. Code 2, from a caught
        // exception, counts as a failure and then fails the SIGKILL check.
        wentThrough = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (!wentThrough) {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        }
        const QStringList after = rows(clean);
        const QStringList inserted = OldRows + QStringList{QStringLiteral("three||third")};
        if (wentThrough) {
            EXPECT_EQ(after, inserted);
        } else {
            EXPECT_TRUE(after == OldRows || after == inserted) << after.join(u'\n').toStdString();
        }
    }
    EXPECT_TRUE(wentThrough);
    ShortDate::setFormatForTesting({});
}

// A create that fails at any of its changes (a full disk, a torn write)
// leaves the folder as it found it: no memo file, no half-made table.
TEST(FailedWrites, AFailedCreateLeavesNothingBehind)
{
    for (const auto fault : {FaultyFileSystem::Fault::Throw, FaultyFileSystem::Fault::Torn}) {
        // The loop has no upper bound: it ends at the break, once the create needs fewer than
        // `change` changes.
        for (int change = 1;; ++change) {
            SCOPED_TRACE(change);
            auto memory = std::make_shared<MemoryFileSystem>();
            memory->addFolder(Folder);
            auto faulty = std::make_shared<FaultyFileSystem>(memory);
            Connection connection(faulty);
            connection.setFolder(Folder);
            faulty->failAt(change, fault);
            try {
                run(connection, QStringLiteral("create table d.dbf (NAM char(20), COMM memo)"));
            } catch (const StoreError& error) {
                EXPECT_EQ(error.kind(), StoreError::Kind::InputOutput);
                EXPECT_EQ(memory->fileNames(Folder), QStringList());
                continue;
            }
            EXPECT_EQ(memory->fileNames(Folder),
                      (QStringList{QStringLiteral("d.dbf"), QStringLiteral("d.dbt")}));
            break;
        }
    }
}

// An append cut short leaves the end-of-file mark right after the last
// counted record, so no reader shows a phantom row made of its half.
TEST(FailedWrites, AFailedAppendKeepsTheEndMarkAfterTheLastCountedRecord)
{
    for (const auto fault : {FaultyFileSystem::Fault::Throw, FaultyFileSystem::Fault::Torn}) {
        auto memory = std::make_shared<MemoryFileSystem>();
        memory->addFolder(Folder);
        auto faulty = std::make_shared<FaultyFileSystem>(memory);
        Connection connection(faulty);
        connection.setFolder(Folder);
        run(connection, QStringLiteral("create table d.dbf (NAM char(20))"));
        run(connection, QStringLiteral("insert into d.dbf (NAM) values('one')"));
        const QByteArray before = memory->contents(Folder + QStringLiteral("d.dbf"));
        // The create and the first insert went through the same wrapper, so without the reset the
        // next change would not be number 1.
        faulty->resetCount();
        faulty->failAt(1, fault); // the records
        EXPECT_THROW(run(connection, QStringLiteral("insert into d.dbf (NAM) values('two')")),
                     StoreError);
        const QByteArray after = memory->contents(Folder + QStringLiteral("d.dbf"));
        // Only the old length is compared, so leftover bytes past the end mark are allowed. The
        // header with its record count and the mark itself lie inside the compared part.
        EXPECT_EQ(after.left(before.size()), before);
        faulty->failAt(0);
        EXPECT_EQ(rows(connection).size(), 1);
    }
}

// A folder where the table file should be is named as such, and a create
// over it leaves no temporary table and no memo file.
TEST(FailedWrites, ATableFileThatIsAFolderIsReportedAsOne)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    ASSERT_TRUE(QDir(folder).mkdir(QStringLiteral("discs.dbf")));
    Connection connection;
    connection.setFolder(folder);
    for (const QString& statement :
         {QStringLiteral("select * from discs.dbf"),
          QStringLiteral("insert into discs.dbf (NAM) values('a')"),
          QStringLiteral("create table discs.dbf (NAM char(20), COMM memo)")}) {
        SCOPED_TRACE(statement.toStdString());
        try {
            run(connection, statement);
            ADD_FAILURE() << "the statement went through";
        } catch (const StoreError& error) {
            // Something of that name does exist, so NotFound would mislead; the text must contain
            // the Russian word for folder.
            EXPECT_NE(error.kind(), StoreError::Kind::NotFound);
            EXPECT_TRUE(error.text().contains(QStringLiteral("папка")))
                << error.text().toStdString();
        }
        // This filter lists no directories, so discs.dbf itself does not count. Hidden files are
        // included so that a temporary table with a dotted name would show.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList());
    }
}

} // namespace
} // namespace korvel
