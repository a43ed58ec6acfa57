// SPDX-License-Identifier: GPL-3.0-or-later
// The version of a table a connection keeps between statements: what its own
// writes make of it must be what a fresh read of the files gives, an open
// query keeps the rows it was given, and a change made by anyone else is seen
// by the next statement.

#include "store/engine/Connection.h"
#include "store/engine/FaultyFileSystem.h"
#include "store/engine/FileSystem.h"
#include "store/engine/MemoryFileSystem.h"
#include "store/engine/Query.h"
#include "store/engine/ShortDate.h"
#include "store/engine/StoreError.h"
#include "store/engine/TableData.h"
#include "store/engine/TablePreload.h"

#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include "store/CountingFiles.h"

#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

namespace korvel {
namespace {

const QString Folder = QStringLiteral("/db/");
const QString Layout = QStringLiteral("(NAM char(100), OWN char(100), DAT date, COMM memo)");

void run(Connection& connection, const QString& statement)
{
    Query query(connection);
    query.addLine(statement);
    query.execute();
}

// Every cell of every row of an open query, one line a row.
QStringList cells(const Query& query)
{
    QStringList rows;
    for (int r = 0; r < query.rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < query.columnCount(); ++c)
            row << query.value(r, c);
        rows << row.join(QLatin1Char('|'));
    }
    return rows;
}

QStringList selectAll(Connection& connection)
{
    Query query(connection);
    query.addLine(QStringLiteral("select * from d.dbf"));
    query.open();
    return cells(query);
}

// Enough rows for several blocks of records, every tenth with a comment, a
// run of rows of one owner across the first block's end.
void fill(Connection& connection, FileSystem& files, const QString& path, int blocks = 2)
{
    run(connection, QStringLiteral("create table d.dbf ") + Layout);
    const int rows = int(TableData::BlockRecords) * blocks + 500;
    QByteArray table = files.read(path, 0, -1);
    table.chop(1); // the end-of-file mark
    QByteArray memo = files.read(Folder + QStringLiteral("d.dbt"), 0, -1);
    const int headerLength = uchar(table[8]) | uchar(table[9]) << 8;
    const int recordLength = uchar(table[10]) | uchar(table[11]) << 8;
    for (int i = 0; i < rows; ++i) {
        QByteArray record(recordLength, ' ');
        const QByteArray title = QByteArray("Disc ") + QByteArray::number(i);
        record.replace(1, title.size(), title);
        const bool run = i >= TableData::BlockRecords - 5 && i < TableData::BlockRecords + 5;
        const QByteArray owner = run ? QByteArray("Run") : QByteArray("Ann");
        record.replace(101, owner.size(), owner);
        record.replace(201, 8, "20240131");
        if (i % 10 == 0) {
            const qint64 block = memo.size() / 512;
            const QByteArray text = "note " + QByteArray::number(i);
            QByteArray entry("\xFF\xFF\x08\x00", 4);
            const quint32 length = quint32(text.size() + 8);
            entry.append(reinterpret_cast<const char*>(&length), 4);
            entry += text + '\x1F';
            entry.append(512 - entry.size(), '\0');
            memo += entry;
            record.replace(209, 10, QByteArray::number(block).rightJustified(10, ' '));
        }
        table += record;
    }
    const quint32 count = quint32(rows);
    table.replace(4, 4, QByteArray(reinterpret_cast<const char*>(&count), 4));
    table += '\x1A';
    const quint32 nextFree = quint32(memo.size() / 512);
    memo.replace(0, 4, QByteArray(reinterpret_cast<const char*>(&nextFree), 4));
    (void)headerLength;
    files.write(path, 0, table);
    files.write(Folder + QStringLiteral("d.dbt"), 0, memo);
}

class Snapshots : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ShortDate::setFormatForTesting(QStringLiteral("dd.MM.yyyy"));
        memory_->addFolder(Folder);
        connection_.setConnectionText(Connection::connectionTextFor(Folder));
        other_.setConnectionText(Connection::connectionTextFor(Folder));
        fill(connection_, *memory_, path_);
    }
    void TearDown() override { ShortDate::setFormatForTesting({}); }

    // What a connection that keeps nothing reads.
    QStringList fresh()
    {
        Connection reader(memory_);
        reader.setConnectionText(Connection::connectionTextFor(Folder));
        return selectAll(reader);
    }

    std::shared_ptr<MemoryFileSystem> memory_ = std::make_shared<MemoryFileSystem>();
    std::shared_ptr<CountingFiles> counting_ = std::make_shared<CountingFiles>(memory_);
    Connection connection_{counting_};
    Connection other_{memory_};
    const QString path_ = Folder + QStringLiteral("d.dbf");
};

TEST_F(Snapshots, EveryOwnWriteLeavesTheVersionAFreshReadGives)
{
    Query first(connection_);
    first.addLine(QStringLiteral("select * from d.dbf"));
    first.open();
    const QStringList atFirst = cells(first);
    ASSERT_EQ(atFirst, fresh());

    const QStringList statements = {
        QStringLiteral("update d.dbf set nam='Ёлка' where nam='Disc 5'"),
        QStringLiteral("update d.dbf set own='Far', dat=NULL where nam='Disc 2100'"),
        QStringLiteral("delete from d.dbf where own='Run'"),
        QStringLiteral("insert into d.dbf (nam, own, comm) values('New', 'Bob', 'a new note')"),
        QStringLiteral("update d.dbf set comm='changed note' where nam='Disc 10'"),
        QStringLiteral("update d.dbf set comm='' where nam='Disc 20'"),
        QStringLiteral("insert into d.dbf select * from d.dbf"),
        QStringLiteral("delete from d.dbf where nam='New'"),
    };
    std::vector<std::unique_ptr<Query>> opened;
    std::vector<QStringList> seen;
    for (const QString& statement : statements) {
        SCOPED_TRACE(statement.toStdString());
        run(connection_, statement);
        auto query = std::make_unique<Query>(connection_);
        query->addLine(QStringLiteral("select * from d.dbf"));
        query->open();
        const QStringList now = cells(*query);
        EXPECT_EQ(now, fresh());
        seen.push_back(now);
        opened.push_back(std::move(query));
    }
    // Each query still holds what it was given, the first one included.
    EXPECT_EQ(cells(first), atFirst);
    for (size_t i = 0; i < opened.size(); ++i)
        EXPECT_EQ(cells(*opened[i]), seen[i]) << statements[int(i)].toStdString();
    EXPECT_NE(seen.front(), atFirst);
}

TEST_F(Snapshots, OwnWritesReadBackOnlyWhatTheyTouched)
{
    memory_->remove(path_);
    memory_->remove(Folder + QStringLiteral("d.dbt"));
    fill(connection_, *memory_, path_, 10);
    selectAll(connection_);
    const qint64 tableSize = memory_->size(path_);
    counting_->bytesRead = 0;
    run(connection_, QStringLiteral("update d.dbf set own='Far' where nam='Disc 7000'"));
    run(connection_, QStringLiteral("insert into d.dbf (nam, comm) values('New', 'note')"));
    const QStringList rows = selectAll(connection_);
    // The block of the rewritten record and the last one: a fifth of the table.
    EXPECT_LT(counting_->bytesRead, tableSize / 4);
    EXPECT_EQ(rows, fresh());
}

TEST_F(Snapshots, AChangeByAnotherConnectionIsSeenByTheNextStatement)
{
    Query open(connection_);
    open.addLine(QStringLiteral("select * from d.dbf"));
    open.open();
    const QStringList before = cells(open);
    // The same size: only the file's stamp tells.
    run(other_, QStringLiteral("update d.dbf set nam='Other' where nam='Disc 3'"));
    EXPECT_EQ(selectAll(connection_), fresh());
    EXPECT_TRUE(selectAll(connection_).at(3).startsWith(QStringLiteral("Other|")));
    EXPECT_EQ(cells(open), before);

    // A whole other file under the name, put there without any lock.
    Connection maker(memory_);
    maker.setConnectionText(Connection::connectionTextFor(QStringLiteral("/other/")));
    memory_->addFolder(QStringLiteral("/other/"));
    run(maker, QStringLiteral("create table d.dbf ") + Layout);
    run(maker, QStringLiteral("insert into d.dbf (nam) values('Only')"));
    memory_->put(path_, memory_->contents(QStringLiteral("/other/d.dbf")));
    memory_->put(Folder + QStringLiteral("d.dbt"),
                 memory_->contents(QStringLiteral("/other/d.dbt")));
    EXPECT_EQ(selectAll(connection_), QStringList{QStringLiteral("Only|||")});
}

TEST_F(Snapshots, AWriteThatFailsPartWayKeepsNoVersion)
{
    auto faulty = std::make_shared<FaultyFileSystem>(memory_);
    Connection connection(faulty);
    connection.setConnectionText(Connection::connectionTextFor(Folder));
    selectAll(connection);
    for (int change = 1; change <= 3; ++change) {
        SCOPED_TRACE(change);
        faulty->resetCount();
        faulty->failAt(change, FaultyFileSystem::Fault::Torn);
        try {
            run(connection,
                QStringLiteral("insert into d.dbf (nam, comm) values('Torn %1', 'note')")
                    .arg(change));
        } catch (const StoreError&) {
        }
        faulty->failAt(0);
        try {
            EXPECT_EQ(selectAll(connection), fresh());
        } catch (const StoreError& error) {
            // A torn memo entry is damage both readers must report alike.
            EXPECT_THROW(fresh(), StoreError) << error.text().toStdString();
        }
    }
}

// On real files the stamp is the file's identity, size and times.
TEST(SnapshotsOnRealFiles, AChangeOfTheSameSizeByAnotherProgramIsSeen)
{
    ShortDate::setFormatForTesting(QStringLiteral("dd.MM.yyyy"));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path() + QLatin1Char('/');
    Connection connection;
    connection.setConnectionText(Connection::connectionTextFor(folder));
    run(connection, QStringLiteral("create table d.dbf ") + Layout);
    run(connection, QStringLiteral("insert into d.dbf (nam) values('Before')"));
    // A catalogue last written an hour ago, as most are when Korvel starts.
    const QString path = folder + QStringLiteral("d.dbf");
    for (const QString& file : {path, folder + QStringLiteral("d.dbt")}) {
        struct timeval times[2];
        gettimeofday(&times[0], nullptr);
        times[0].tv_sec -= 3600;
        times[1] = times[0];
        ASSERT_EQ(utimes(QFile::encodeName(file).constData(), times), 0);
    }
    Query first(connection);
    first.addLine(QStringLiteral("select * from d.dbf"));
    first.open();
    ASSERT_EQ(first.field(QStringLiteral("nam")), QStringLiteral("Before"));

    // Another program rewrites the title in place, leaving the size as it was.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const QByteArray header = file.read(10);
    const qint64 headerLength = uchar(header[8]) | uchar(header[9]) << 8;
    ASSERT_TRUE(file.seek(headerLength + 1));
    ASSERT_EQ(file.write("After "), 6);
    file.close();

    Query second(connection);
    second.addLine(QStringLiteral("select * from d.dbf"));
    second.open();
    EXPECT_EQ(second.field(QStringLiteral("nam")), QStringLiteral("After"));
    EXPECT_EQ(first.field(QStringLiteral("nam")), QStringLiteral("Before"));
    ShortDate::setFormatForTesting({});
}

// A catalogue on real files, last written an hour ago, with a few rows.
struct RealCatalogue
{
    RealCatalogue()
    {
        ShortDate::setFormatForTesting(QStringLiteral("dd.MM.yyyy"));
        Connection maker;
        maker.setConnectionText(Connection::connectionTextFor(folder()));
        run(maker, QStringLiteral("create table d.dbf ") + Layout);
        for (int i = 0; i < 5; ++i)
            run(maker, QStringLiteral("insert into d.dbf (nam, comm) values('Диск %1', 'note %1')")
                           .arg(i));
        for (const QString& file : {path(), folder() + QStringLiteral("d.dbt")}) {
            struct timeval times[2];
            gettimeofday(&times[0], nullptr);
            times[0].tv_sec -= 3600;
            times[1] = times[0];
            EXPECT_EQ(utimes(QFile::encodeName(file).constData(), times), 0);
        }
        // Past the moment a file just changed may change again unseen.
        QThread::msleep(60);
    }
    ~RealCatalogue() { ShortDate::setFormatForTesting({}); }
    QString folder() const { return dir.path() + QLatin1Char('/'); }
    QString path() const { return folder() + QStringLiteral("d.dbf"); }

    QTemporaryDir dir;
};

// A hard link, a change of mode or a backup tool moves only the change time:
// the kept version still serves, nothing is read again.
TEST(SnapshotsOnRealFiles, AChangeOfTheChangeTimeAloneReadsNothingAgain)
{
    RealCatalogue catalogue;
    auto counting = std::make_shared<CountingFiles>(std::make_shared<RealFileSystem>());
    Connection connection(counting);
    connection.setConnectionText(Connection::connectionTextFor(catalogue.folder()));
    const QStringList before = selectAll(connection);
    ASSERT_EQ(before.size(), 5);

    // The change time moves on (the clock ticks at least every 10 ms).
    QThread::msleep(20);
    const QByteArray name = QFile::encodeName(catalogue.path());
    ASSERT_EQ(::chmod(name.constData(), 0640), 0);
    ASSERT_EQ(::link(name.constData(), (name + ".link").constData()), 0);
    const QByteArray memo = QFile::encodeName(catalogue.folder() + QStringLiteral("d.dbt"));
    ASSERT_EQ(::chmod(memo.constData(), 0640), 0);
    counting->bytesRead = 0;
    EXPECT_EQ(selectAll(connection), before);
    EXPECT_LT(counting->bytesRead, 100); // the headers looked at, no records
}

// The change time and the first bytes changed: another program rewrote the
// header (here: the code page, size and modification time restored).
TEST(SnapshotsOnRealFiles, AHeaderChangedBehindTheTimesIsSeen)
{
    RealCatalogue catalogue;
    Connection connection;
    connection.setConnectionText(Connection::connectionTextFor(catalogue.folder()));
    const QStringList before = selectAll(connection);
    ASSERT_TRUE(before.value(0).startsWith(QStringLiteral("Диск 0|")));
    QThread::msleep(20);
    struct stat stamp;
    ASSERT_EQ(::stat(QFile::encodeName(catalogue.path()).constData(), &stamp), 0);
    {
        QFile file(catalogue.path());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.seek(29));
        ASSERT_EQ(file.write(QByteArray("\x26", 1)), 1); // cp866
    }
    const struct timespec times[2] = {stamp.st_atim, stamp.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(catalogue.path()).constData(), times, 0), 0);
    const QStringList after = selectAll(connection);
    ASSERT_EQ(after.size(), 5);
    EXPECT_NE(after.value(0), before.value(0));
}

// A connection that keeps no versions (korvel-sql's) maps the files: the
// rows are those a copy gives, the statement's shared lock is held while its
// result lives (so no program that locks can cut the files short under the
// mapping), and released with it.
TEST(SnapshotsOnRealFiles, AMappedResultHoldsItsLockWhileItLives)
{
    RealCatalogue catalogue;
    Connection connection;
    connection.setConnectionText(Connection::connectionTextFor(catalogue.folder()));
    // Large enough to be mapped.
    for (int i = 0; i < 12; ++i)
        run(connection, QStringLiteral("insert into d.dbf select * from d.dbf"));
    const QStringList copied = selectAll(connection);
    ASSERT_GT(QFile(catalogue.path()).size(), qint64(1) << 20);

    Connection once;
    once.setConnectionText(Connection::connectionTextFor(catalogue.folder()));
    once.setKeepsTableVersions(false);
    RealFileSystem other;
    {
        Query query(once);
        query.addLine(QStringLiteral("select * from d.dbf"));
        query.open();
        EXPECT_EQ(cells(query), copied);
        EXPECT_THROW(other.lock(catalogue.path(), LockMode::Exclusive), StoreError);
    }
    EXPECT_NO_THROW(other.lock(catalogue.path(), LockMode::Exclusive));
    // A count keeps nothing either.
    Query count(once);
    count.addLine(QStringLiteral("select count (1) from d.dbf"));
    count.open();
    EXPECT_EQ(count.value(0, 0), QString::number(copied.size()));
    EXPECT_NO_THROW(other.lock(catalogue.path(), LockMode::Exclusive));
}

// The table read at start while the splash shows serves the first statement
// that reads it, when nothing changed meanwhile: nothing is read again.
TEST(SnapshotsOnRealFiles, ATablePreloadedIsTakenByTheFirstStatement)
{
    RealCatalogue catalogue;
    Connection reader;
    reader.setConnectionText(Connection::connectionTextFor(catalogue.folder()));
    const QStringList rows = selectAll(reader);

    table_preload::start(catalogue.path(), QStringLiteral("NAM"));
    auto counting = std::make_shared<CountingFiles>(std::make_shared<RealFileSystem>());
    Connection connection(counting);
    connection.setConnectionText(Connection::connectionTextFor(catalogue.folder()));
    EXPECT_EQ(selectAll(connection), rows);
    EXPECT_LT(counting->bytesRead, 100); // the headers looked at, no records
    // Taken once: a second connection reads for itself.
    auto second = std::make_shared<CountingFiles>(std::make_shared<RealFileSystem>());
    Connection other(second);
    other.setConnectionText(Connection::connectionTextFor(catalogue.folder()));
    EXPECT_EQ(selectAll(other), rows);
    EXPECT_GT(second->bytesRead, 1000);
}

// A catalogue changed after it was preloaded is read again.
TEST(SnapshotsOnRealFiles, ATableChangedAfterItWasPreloadedIsReadAgain)
{
    RealCatalogue catalogue;
    table_preload::start(catalogue.path(), QStringLiteral("NAM"));
    // Another program rewrites the first title in place, once the table
    // was read (a small table is read in a moment).
    QThread::msleep(200);
    {
        QFile file(catalogue.path());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        const QByteArray header = file.read(10);
        ASSERT_TRUE(file.seek((uchar(header[8]) | uchar(header[9]) << 8) + 1));
        ASSERT_EQ(file.write("Changed "), 8);
    }
    Connection connection;
    connection.setConnectionText(Connection::connectionTextFor(catalogue.folder()));
    EXPECT_TRUE(selectAll(connection).value(0).startsWith(QStringLiteral("Changed|")));
}

// Eight bytes at a time must drop exactly what one at a time drops.
TEST(TrimmedLength, DropsTrailingBlanksAndNulsAsBytewiseTrimmingDoes)
{
    const char alphabet[] = {' ', '\0', 'x', char(0xA0), char(0xC0), char(0x20 | 0x80), '\t'};
    std::mt19937 random(42);
    for (int round = 0; round < 20000; ++round) {
        const int length = int(random() % 40);
        QByteArray bytes(length, ' ');
        for (char& c : bytes)
            c = alphabet[random() % (random() % 2 ? 2 : sizeof alphabet)];
        qsizetype expected = length;
        while (expected > 0 && (bytes[expected - 1] == ' ' || bytes[expected - 1] == '\0'))
            --expected;
        ASSERT_EQ(TableData::trimmedLength(bytes.constData(), length), expected)
            << bytes.toHex().toStdString();
    }
}

} // namespace
} // namespace korvel
