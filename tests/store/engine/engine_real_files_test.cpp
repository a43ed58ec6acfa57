// SPDX-License-Identifier: GPL-3.0-or-later
// The engine on real files: what other dBase readers see of a catalogue it
// wrote, and the advisory locks that keep two programs from writing at once.

#include "store/engine/Connection.h"
#include "store/engine/FileSystem.h"
#include "store/engine/Query.h"
#include "store/engine/ShortDate.h"
#include "store/engine/StoreError.h"
#include "store/engine/TableFiles.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace korvel {
namespace {

// Follows the table name in every create statement here. The memo column gives a new table its
// second file, the one the letter case test looks for.
const QString Layout =
    QStringLiteral("( NAM char(100), TYP char(100), GEN char(100), OWN char(100), "
                   "WHER char(100), DAT date, DAT2 date, COMM memo)");

// GoogleTest builds a new fixture for each test, so every test starts with an empty folder and a
// connection already pointed at it. Tests send statements through run() and then look at the files
// themselves.
class RealFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Pins the day before the month whatever the locale of the machine: '05.01.2025' must be
        // stored as 5 January, which the dbfread test reads back as 2025-01-05.
        ShortDate::setFormatForTesting(QStringLiteral("dd.MM.yyyy"));
        ASSERT_TRUE(dir_.isValid());
        // The path of a QTemporaryDir has no slash at its end, and the tests append file names
        // straight to folder_.
        folder_ = dir_.path() + QLatin1Char('/');
        connection_.setConnectionText(Connection::connectionTextFor(folder_));
        connection_.connect();
    }
    // The format is set by a static call and would outlast the fixture. GoogleTest runs this even
    // after a failed assertion in the test.
    void TearDown() override { ShortDate::setFormatForTesting({}); }

    // The lines together make one statement. A StoreError passes through to the caller, which is
    // how the lock test catches a refused insert.
    void run(const QStringList& lines)
    {
        Query query(connection_);
        for (const QString& line : lines)
            query.addLine(line);
        query.execute();
    }

    // Declared before connection_, so it is destroyed after it: the folder is removed only once
    // the connection is gone.
    QTemporaryDir dir_;
    QString folder_;
    Connection connection_; // the real files
};

// The python interpreter that has Debian's python3-dbfread, if any.
QString dbfreadPython()
{
    for (const char* python : {"/usr/bin/python3", "python3"}) {
        // The shell answers 0 only if the interpreter started and the import worked, so a missing
        // python and a missing module both lead on to the next candidate.
        const QString probe =
            QStringLiteral("%1 -c 'import dbfread' 2>/dev/null").arg(QLatin1String(python));
        if (std::system(probe.toLocal8Bit().constData()) == 0)
            return QLatin1String(python);
    }
    return {};
}

// Returns standard output only. The exit status is dropped, so a failed script shows up as output
// that does not parse.
QByteArray runCommand(const QString& command)
{
    QByteArray output;
    FILE* pipe = ::popen(command.toLocal8Bit().constData(), "r");
    if (!pipe)
        return output;
    char buffer[4096];
    size_t got = 0;
    // One read may not be enough: json.dumps writes each Cyrillic letter as a six-byte escape, so
    // the 700 letters of the long comment alone take 4200 bytes against a buffer of 4096.
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, qsizetype(got));
    ::pclose(pipe);
    return output;
}

TEST_F(RealFiles, DbfreadReadsTheCatalogueTheEngineWrote)
{
    const QString python = dbfreadPython();
    if (python.isEmpty())
        GTEST_SKIP() << "python3-dbfread is not installed";

    run({QStringLiteral("create table Discs.dbf"), Layout});
    // A doubled apostrophe inside a quoted value stands for one, so the name must come back as
    // Rock'n'Roll. The line break in the comment must survive as well.
    run({QStringLiteral("insert into Discs.dbf (nam, typ, gen, own, wher, dat, dat2, comm) "
                        "values('Rock''n''Roll', 'Музыка', 'Рок', 'Иван', 'Пётр', '19.12.2024', "
                        "'05.01.2025', 'Первая строка\r\nвторая строка')")});
    // Names neither dat2 nor comm: the date must read back as null, and the comment arrives only
    // with the update below.
    run({QStringLiteral("insert into Discs.dbf (nam, typ, gen, own, wher, dat) "
                        "values('Без комментария', 'Игры', '', 'Иван', 'Иван', '18.12.2024')")});
    run({QStringLiteral("insert into Discs.dbf (nam, typ, gen, own, wher, dat, comm) "
                        "values('Удалённый', 'Софт', '', 'Иван', 'Иван', '18.12.2024', 'x')")});
    run({QStringLiteral("delete from Discs.dbf where nam='Удалённый'")});
    // With its 20 leading characters the comment has 720, one byte each in cp1251, which is more
    // than a single 512-byte block of a dBase III memo file holds.
    run({QStringLiteral(
             "update Discs.dbf set comm='Длинный комментарий %1' where nam='Без комментария'")
             .arg(QString(700, u'ж'))});

    // JSON has no date type, so default=str turns Python dates into text such as 2024-12-19. An
    // empty date is None and becomes null without passing through str.
    const QString script = QStringLiteral(
        "import dbfread, json, sys\n"
        "t = dbfread.DBF(sys.argv[1])\n"
        "print(json.dumps({'encoding': t.encoding, 'rows': [dict(r) for r in t]}, default=str))\n");
    QFile scriptFile(folder_ + QStringLiteral("read.py"));
    ASSERT_TRUE(scriptFile.open(QIODevice::WriteOnly));
    scriptFile.write(script.toUtf8());
    // Closing flushes the buffer of the QFile. The interpreter is another process and could
    // otherwise find the script empty.
    scriptFile.close();
    const QByteArray output =
        runCommand(QStringLiteral("%1 '%2' '%3'")
                       .arg(python, scriptFile.fileName(), folder_ + QStringLiteral("Discs.dbf")));
    const QJsonObject read = QJsonDocument::fromJson(output).object();
    ASSERT_FALSE(read.isEmpty()) << output.toStdString();
    // The script names no encoding, so dbfread derives this one from the language byte in the
    // table header that the engine wrote.
    EXPECT_EQ(read.value(QStringLiteral("encoding")).toString(), QStringLiteral("cp1251"));
    const QJsonArray rows = read.value(QStringLiteral("rows")).toArray();
    // Three rows were inserted and one deleted, and dbfread passes over records marked as deleted.
    // The check is fatal because both rows are indexed below.
    ASSERT_EQ(rows.size(), 2);
    const QJsonObject first = rows[0].toObject();
    EXPECT_EQ(first.value(QStringLiteral("NAM")).toString(), QStringLiteral("Rock'n'Roll"));
    EXPECT_EQ(first.value(QStringLiteral("WHER")).toString(), QStringLiteral("Пётр"));
    EXPECT_EQ(first.value(QStringLiteral("DAT")).toString(), QStringLiteral("2024-12-19"));
    EXPECT_EQ(first.value(QStringLiteral("DAT2")).toString(), QStringLiteral("2025-01-05"));
    EXPECT_EQ(first.value(QStringLiteral("COMM")).toString(),
              QStringLiteral("Первая строка\r\nвторая строка"));
    const QJsonObject second = rows[1].toObject();
    EXPECT_EQ(second.value(QStringLiteral("GEN")).toString(), QString());
    EXPECT_TRUE(second.value(QStringLiteral("DAT2")).isNull());
    EXPECT_EQ(second.value(QStringLiteral("COMM")).toString(),
              QStringLiteral("Длинный комментарий %1").arg(QString(700, u'ж')));
}

TEST_F(RealFiles, TheMemoFileTakesTheLetterCaseOfTheTableExtension)
{
    run({QStringLiteral("create table UPPER.DBF"), Layout});
    run({QStringLiteral("create table lower.dbf"), Layout});
    EXPECT_TRUE(QFile::exists(folder_ + QStringLiteral("UPPER.DBT")));
    EXPECT_TRUE(QFile::exists(folder_ + QStringLiteral("lower.dbt")));

    RealFileSystem files;
    TableFiles tables(files);
    // The extension changes case along with the name: the memo is found as UPPER.DBT from the old
    // name and becomes renamed.dbt to suit the new one.
    tables.rename(folder_ + QStringLiteral("UPPER.DBF"), folder_ + QStringLiteral("renamed.dbf"));
    EXPECT_TRUE(QFile::exists(folder_ + QStringLiteral("renamed.dbt")));
    EXPECT_FALSE(QFile::exists(folder_ + QStringLiteral("UPPER.DBT")));
    tables.copy(folder_ + QStringLiteral("renamed.dbf"), folder_ + QStringLiteral("COPY.DBF"));
    EXPECT_TRUE(QFile::exists(folder_ + QStringLiteral("COPY.DBT")));
    EXPECT_TRUE(QFile::exists(folder_ + QStringLiteral("renamed.dbt")));
    tables.remove(folder_ + QStringLiteral("COPY.DBF"));
    EXPECT_FALSE(QFile::exists(folder_ + QStringLiteral("COPY.DBF")));
    EXPECT_FALSE(QFile::exists(folder_ + QStringLiteral("COPY.DBT")));
}

TEST_F(RealFiles, ATableLockedElsewhereFailsTheStatementAsInUse)
{
    run({QStringLiteral("create table d.dbf"), Layout});
    run({QStringLiteral("insert into d.dbf (nam) values('a')")});
    const QByteArray path = QFile::encodeName(folder_ + QStringLiteral("d.dbf"));

    // Another open file description of the same file, as another program would hold it.
    const int fd = ::open(path.constData(), O_RDONLY);
    ASSERT_GE(fd, 0);
    // A flock lock belongs to the open file description, not to the process, so it conflicts with
    // the engine's own opening of the file in this same program. LOCK_NB makes a conflict fail at
    // once instead of hanging the test.
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    const QString inUse = QStringLiteral("Файл d.dbf занят другим приложением.");
    Query select(connection_);
    select.addLine(QStringLiteral("select * from d.dbf"));
    try {
        select.open();
        ADD_FAILURE() << "the select ran under an exclusive lock";
    } catch (const StoreError& error) {
        EXPECT_EQ(error.kind(), StoreError::Kind::InUse);
        EXPECT_EQ(error.text(), inUse);
    }

    // A reader elsewhere keeps writers out but lets other readers in.
    ASSERT_EQ(::flock(fd, LOCK_SH | LOCK_NB), 0);
    // The flock call above turned the exclusive lock into a shared one on the same descriptor. The
    // query that was refused before keeps its line and can be opened again.
    select.open();
    EXPECT_EQ(select.rowCount(), 1);
    try {
        run({QStringLiteral("insert into d.dbf (nam) values('b')")});
        ADD_FAILURE() << "the insert ran under a shared lock";
    } catch (const StoreError& error) {
        EXPECT_EQ(error.kind(), StoreError::Kind::InUse);
        EXPECT_EQ(error.text(), inUse);
    }
    ::close(fd);
    // Closing the descriptor released the lock, so the same insert now goes through.
    run({QStringLiteral("insert into d.dbf (nam) values('b')")});
    select.open();
    // One row from the start and one from the last insert. Had the refused insert left a record
    // behind, there would be three.
    EXPECT_EQ(select.rowCount(), 2);
}

TEST_F(RealFiles, ConnectingToAMissingFolderFails)
{
    Connection connection;
    connection.setConnectionText(Connection::connectionTextFor(folder_ + QStringLiteral("none/")));
    EXPECT_THROW(connection.connect(), StoreError);
}

// Any folder name Linux allows holds a catalogue, and no statement reaches
// another folder: the folder is never read back out of a quoted text, where an
// apostrophe once ended it ("Mike's discs" became "Mike").
TEST_F(RealFiles, AnyFolderNameWorksAndNoStatementLeavesIt)
{
    const QStringList names{QStringLiteral("O'Brien discs"), QStringLiteral("Mike's discs"),
                            QStringLiteral("semi;colon"),    QStringLiteral("a=b;Data Source='x'"),
                            QStringLiteral(" blanks "),      QStringLiteral("Диски \"любимые\"")};
    // Mike and x are decoys, the folders that a name cut at its apostrophe or an embedded Data
    // Source would lead to. They exist so that a stray connection would succeed and leave a table
    // there for the final checks to find.
    ASSERT_TRUE(QDir(folder_).mkdir(QStringLiteral("Mike")));
    ASSERT_TRUE(QDir(folder_).mkdir(QStringLiteral("x")));
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(QDir(folder_).mkdir(name));
        const QString folder = folder_ + name + QLatin1Char('/');
        // Both ways of naming the folder run in the same folder, hence a different table name for
        // each.
        for (const bool byText : {false, true}) {
            Connection connection;
            if (byText)
                connection.setConnectionText(Connection::connectionTextFor(folder));
            else
                connection.setFolder(folder);
            EXPECT_EQ(connection.folder(), folder);
            connection.connect();
            const QString table = byText ? QStringLiteral("t.dbf") : QStringLiteral("d.dbf");
            Query query(connection);
            query.addLine(QStringLiteral("create table ") + table + QStringLiteral(" ") + Layout);
            query.execute();
            // Lines add up to one statement, so the old ones must go before the next is built.
            query.clearLines();
            query.addLine(QStringLiteral("insert into ") + table +
                          QStringLiteral(" (NAM, COMM) values('a', 'b')"));
            query.execute();
            query.clearLines();
            query.addLine(QStringLiteral("select * from ") + table);
            query.open();
            EXPECT_EQ(query.rowCount(), 1);
            EXPECT_TRUE(QFile::exists(folder + table));
        }
    }
    for (const QString& elsewhere : {QStringLiteral("Mike"), QStringLiteral("x")})
        EXPECT_TRUE(QDir(folder_ + elsewhere).isEmpty()) << elsewhere.toStdString();
    // The tables belong in the subfolders, so a file directly in folder_ would mean that a
    // statement had lost the last part of its path.
    EXPECT_EQ(QDir(folder_).entryList(QDir::Files), QStringList());
}

// A full disk is named as the cause, in Russian, as an input/output error.
TEST(RealFileErrors, AFullDiskIsNamedAsTheCause)
{
    if (!QFile::exists(QStringLiteral("/dev/full")))
        GTEST_SKIP() << "no /dev/full";
    try {
        // Linux lets /dev/full be opened but fails each write to it with "no space left", so no
        // real disk has to be filled. The message names the file without its folder, as "full".
        RealFileSystem().write(QStringLiteral("/dev/full"), 0, QByteArray(4096, 'x'));
        ADD_FAILURE() << "the write to a full device went through";
    } catch (const StoreError& error) {
        EXPECT_EQ(error.kind(), StoreError::Kind::InputOutput);
        EXPECT_EQ(error.text(),
                  QStringLiteral("Ошибка работы с файлом full: на диске не осталось места."));
    }
}

} // namespace
} // namespace korvel
