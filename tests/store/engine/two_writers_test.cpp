// SPDX-License-Identifier: GPL-3.0-or-later
// Korvel's store against a second process that holds the catalogue's table
// or its memo file locked: another program's flock() or record lock, or
// another Korvel's own lock. Every statement the lock forbids fails at once
// with "file in use" naming the locked file, nothing is lost or changed, and
// the same statement works once the other process lets go.

#include "store/CatalogueFixture.h"
#include "store/TableUpgrade.h"
#include "store/engine/FileSystem.h"
#include "store/engine/TableFiles.h"

#include <QElapsedTimer>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace korvel {
namespace {

using namespace fixture;

// A child process that takes a lock on a file and holds it until released.
class LockHolder
{
public:
    // KorvelLock goes through RealFileSystem::lock, so the child holds whatever the store itself
    // takes; the other two kinds call the kernel directly.
    enum class How { Flock, RecordLock, KorvelLock };

    // Forks a child that takes the lock, and returns only once the child has sent one byte over
    // the ready pipe, so a test never starts its statement before the lock is held. A separate
    // process is needed because POSIX record locks belong to a process and never conflict within
    // it.
    LockHolder(const QString& path, LockMode mode, How how)
    {
        int ready[2];
        int release[2];
        EXPECT_EQ(::pipe(ready), 0);
        EXPECT_EQ(::pipe(release), 0);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            ::close(release[1]);
            // Declared outside the branches, like fd, so that the lock taken below lasts until the
            // child exits and not just to the end of its branch.
            std::unique_ptr<FileLock> korvelLock;
            int fd = -1;
            if (how == How::Flock) {
                fd = ::open(QFile::encodeName(path).constData(), O_RDWR);
                if (fd < 0 || ::flock(fd, mode == LockMode::Shared ? LOCK_SH : LOCK_EX) != 0)
                    ::_exit(3);
            } else if (how == How::RecordLock) {
                // A POSIX record lock (fcntl, as lockf takes), what other dBase programs use.
                fd = ::open(QFile::encodeName(path).constData(), O_RDWR);
                // The braces zero every field: l_len 0 with l_start 0 from SEEK_SET covers the
                // whole file, however far it grows.
                struct flock range
                {
                };
                range.l_type = mode == LockMode::Shared ? F_RDLCK : F_WRLCK;
                range.l_whence = SEEK_SET;
                if (fd < 0 || ::fcntl(fd, F_SETLK, &range) != 0)
                    ::_exit(6);
            } else {
                try {
                    // An exception must not leave this block, or the child would run on as a
                    // second copy of the test program.
                    korvelLock = RealFileSystem().lock(path, mode);
                } catch (...) {
                    ::_exit(4);
                }
            }
            char byte = 1;
            if (::write(ready[1], &byte, 1) != 1)
                ::_exit(5);
            (void)!::read(release[0], &byte, 1); // until the parent lets go or ends
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release[0]);
        // The child has closed its own copy of this end, so closing it here is what ends the
        // child's read.
        release_ = release[1];
        char byte = 0;
        // A child that exits without its lock closes the last write end, so this read returns 0
        // instead of hanging.
        EXPECT_EQ(::read(ready[0], &byte, 1), 1) << "the lock holder did not get its lock";
        ::close(ready[0]);
    }

    ~LockHolder() { letGo(); }

    // Closes the release pipe, which the child sees as end of file, then waits for the child to
    // end, so the lock is gone on return. A second call does nothing, which lets the destructor
    // follow an explicit call.
    void letGo()
    {
        if (pid_ <= 0)
            return;
        ::close(release_);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        // A status other than 0 tells which step failed in the child: 3 flock, 6 record lock, 4
        // Korvel's lock, 5 the ready byte.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    int release_ = -1;
};

struct Statement
{
    const char* name;
    // Called on two catalogues, and again after a refusal, so it must keep no state between calls.
    std::function<void(Connection&)> run;
    bool reads; // a shared lock elsewhere lets it through
};

std::vector<Statement> statements()
{
    return {
        {"select",
         [](Connection& c) {
             Query query(c);
             query.addLine(QStringLiteral("select * from discs.dbf order by NAM"));
             query.open();
         },
         true},
        {"insert",
         [](Connection& c) {
             exec(c, QStringLiteral("insert into discs.dbf (NAM, COMM) values('Новый', :pc)"));
         },
         false},
        {"update",
         [](Connection& c) {
             exec(c, QStringLiteral("update discs.dbf set COMM=:pl where NAM='Фильм'"));
         },
         false},
        {"delete",
         [](Connection& c) { exec(c, QStringLiteral("delete from discs.dbf where NAM='Альбом'")); },
         false},
        {"rebuild",
         [](Connection& c) {
             Query query(c);
             // Any deleted row is reason enough to pack here.
             table_upgrade::run(query, Discs, {}, QDateTime::currentDateTime(),
                                table_upgrade::PackRule{0, 0});
         },
         false},
        {"remove of the table files",
         [](Connection& c) { TableFiles(c.files()).remove(c.folder() + Discs); }, false},
    };
}

// The parameters are the kind of lock, its mode and the name of the file locked.
class TwoWriters : public ::testing::TestWithParam<std::tuple<LockHolder::How, LockMode, QString>>
{
};

// Each statement gets a new catalogue and an unlocked twin. The twin's rows after the statement
// are the result expected of the locked one once it has got through.
TEST_P(TwoWriters, ALockedTableFailsAtOnceLosesNothingAndWorksOnceFree)
{
    const auto [how, mode, locked] = GetParam();
    const QString inUse = QStringLiteral("Файл %1 занят другим приложением.").arg(locked);
    for (const Statement& statement : statements()) {
        SCOPED_TRACE(statement.name);
        QTemporaryDir dir;
        const QString folder = folderOf(dir);
        Connection connection;
        connectTo(connection, folder);
        makeCurrentCatalogue(connection);
        // The rows and raw bytes are taken before the lock, as the state a refused statement must
        // leave.
        const QStringList rows = readTable(connection, Discs);
        const QByteArray table = bytesOf(folder + Discs);
        const QByteArray memo = bytesOf(folder + DiscsMemo);

        // What the statement leaves when nobody else holds the table.
        QTemporaryDir freeDir;
        Connection freeConnection;
        connectTo(freeConnection, folderOf(freeDir));
        makeCurrentCatalogue(freeConnection);
        statement.run(freeConnection);
        const QStringList expected = readTable(freeConnection, Discs);

        LockHolder other(folder + locked, mode, how);
        // A select under a shared lock goes through; a select under an exclusive lock, or an
        // insert under either, is refused.
        const bool blocked = !(statement.reads && mode == LockMode::Shared);
        QElapsedTimer timer;
        // Started after the child has its lock, so the fork is not counted in the limit below.
        timer.start();
        if (blocked) {
            try {
                statement.run(connection);
                ADD_FAILURE() << "the statement ran on a table another process holds";
            } catch (const StoreError& error) {
                EXPECT_EQ(error.kind(), StoreError::Kind::InUse);
                EXPECT_EQ(error.text(), inUse);
            }
            EXPECT_LT(timer.elapsed(), 2000) << "a statement must not wait for the lock";
            // Compared while the lock is still held, and as bytes, so that a change in a header
            // shows as well as one in the rows.
            EXPECT_EQ(bytesOf(folder + Discs), table);
            EXPECT_EQ(bytesOf(folder + DiscsMemo), memo);
            // A refused rebuild must not leave its temporary table behind.
            EXPECT_FALSE(QFile::exists(folder + table_upgrade::TempTable));
        } else {
            EXPECT_NO_THROW(statement.run(connection));
        }

        other.letGo();
        if (blocked) {
            EXPECT_EQ(readTable(connection, Discs), rows);
            // Only a refused statement is run again; one that was let through has already done its
            // work.
            EXPECT_NO_THROW(statement.run(connection));
        }
        EXPECT_EQ(readTable(connection, Discs), expected);
    }
}

// Three kinds, two modes and two files make 12 tests, each going through all the statements.
INSTANTIATE_TEST_SUITE_P(
    LockKinds, TwoWriters,
    ::testing::Combine(::testing::Values(LockHolder::How::Flock, LockHolder::How::RecordLock,
                                         LockHolder::How::KorvelLock),
                       ::testing::Values(LockMode::Exclusive, LockMode::Shared),
                       ::testing::Values(Discs, DiscsMemo)),
    [](const auto& info) {
        // GoogleTest allows only letters, digits and underscores in these names, so the file name
        // with its dot is replaced by words: a shared flock on the memo file gives
        // OtherProgramFlockReadingTheMemoFile.
        const LockHolder::How how = std::get<0>(info.param);
        return std::string(how == LockHolder::How::Flock        ? "OtherProgramFlock"
                           : how == LockHolder::How::RecordLock ? "OtherProgramRecordLock"
                                                                : "OtherKorvel") +
               (std::get<1>(info.param) == LockMode::Shared ? "Reading" : "Writing") +
               (std::get<2>(info.param) == DiscsMemo ? "TheMemoFile" : "TheTable");
    });

} // namespace
} // namespace korvel
