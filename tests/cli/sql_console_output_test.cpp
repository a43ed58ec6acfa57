// SPDX-License-Identifier: GPL-3.0-or-later
// korvel-sql writes its rows straight from the stored bytes; what it writes
// must be, byte for byte, the cells as the engine reads them, escaped.

#include "SqlConsole.h"

#include "store/CatalogueExport.h"
#include "store/engine/Connection.h"
#include "store/engine/Query.h"
#include "store/engine/ShortDate.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace korvel {
namespace {

// The rows as the engine's cells give them, each escaped, joined by tabs.
QString expected(Connection& connection, const QString& statement)
{
    // The engine's own reading is the reference here: each cell is asked for through value(), one
    // at a time, and escaped with the same function as the titles.
    Query query(connection);
    query.addLine(statement);
    query.open();
    QStringList lines;
    QStringList header;
    for (int c = 0; c < query.columnCount(); ++c)
        header << SqlConsole::escape(query.columnName(c));
    lines << header.join(QLatin1Char('\t'));
    for (int r = 0; r < query.rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < query.columnCount(); ++c)
            cells << SqlConsole::escape(query.value(r, c));
        lines << cells.join(QLatin1Char('\t'));
    }
    // The last line is ended too, so a result without rows is still its header and a line feed,
    // and n rows give n + 1 lines.
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// Runs the statement through the console's text output and returns what it wrote. The check inside
// does not end the test: after a failed run the caller still compares whatever came out.
QString printed(Connection& connection, const QString& statement)
{
    QString out;
    QString errors;
    QTextStream outStream(&out);
    QTextStream errorStream(&errors);
    SqlConsole console(connection, outStream, errorStream);
    EXPECT_TRUE(console.run(statement)) << errors.toStdString();
    outStream.flush();
    return out;
}

// The CSV Korvel's export writes of the engine's cells.
QByteArray expectedCsv(Connection& connection, const QString& statement, bool byteOrderMark)
{
    // Cells go into the table unescaped, unlike in expected(), because quoting is left to the
    // export's csv().
    Query query(connection);
    query.addLine(statement);
    query.open();
    TextTable table;
    for (int c = 0; c < query.columnCount(); ++c)
        table.titles << query.columnName(c);
    for (int r = 0; r < query.rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < query.columnCount(); ++c)
            cells << query.value(r, c);
        table.rows << cells;
    }
    catalogue_export::CsvOptions options;
    options.byteOrderMark = byteOrderMark;
    // The console's CSV is compared with the export run without this option; the cell '=1+2'
    // inserted further down is there to tell the two apart.
    options.guardFormulas = false;
    return catalogue_export::csv(table, options);
}

// Gathers the CSV as bytes in a buffer, so that the byte order mark and the encoding are compared
// as well. Text sent to the console's ordinary output stream is not looked at.
QByteArray printedCsv(Connection& connection, const QString& statement, bool byteOrderMark)
{
    QString errors;
    QString out;
    QTextStream outStream(&out);
    QTextStream errorStream(&errors);
    SqlConsole console(connection, outStream, errorStream);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(console.runCsv(statement, buffer, byteOrderMark)) << errors.toStdString();
    return buffer.data();
}

// Gives each test an empty folder of its own with a connection open on it. Tables are made or
// copied there, then read twice, by the engine and by the console.
class SqlConsoleOutput : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Dates in the statements and in the expected text are written day first, so the format is
        // fixed rather than left to the machine's settings.
        ShortDate::setFormatForTesting(QStringLiteral("dd.MM.yyyy"));
        ASSERT_TRUE(dir_.isValid());
        // The slash at the end matters: file names are appended to folder_ as they are.
        folder_ = dir_.path() + QLatin1Char('/');
        connection_.setConnectionText(Connection::connectionTextFor(folder_));
        connection_.connect();
    }
    // The format is shared by the whole process, not held by the fixture, so it is cleared for the
    // tests that follow. Google Test calls this even when SetUp stopped at its assertion.
    void TearDown() override { ShortDate::setFormatForTesting({}); }

    void run(const QString& statement)
    {
        Query query(connection_);
        query.addLine(statement);
        query.execute();
    }

    // Declared before the connection and so destroyed after it: the folder is removed once the
    // connection object is gone.
    QTemporaryDir dir_;
    QString folder_;
    Connection connection_;
};

TEST_F(SqlConsoleOutput, EveryFixtureTablePrintsAsItsCellsRead)
{
    const QDir data(QStringLiteral(KORVEL_TEST_DATA "/dbf"));
    int compared = 0;
    for (const QString& name : data.entryList({QStringLiteral("*.dbf"), QStringLiteral("*.DBF")})) {
        if (name.startsWith(QLatin1String("damaged")) || name.startsWith(QLatin1String("foxpro")))
            continue;
        SCOPED_TRACE(name.toStdString());
        // A table may have companion files, such as its memos, whose names differ from it in
        // extension or letter case; all with the same base name are copied. QFile::copy does not
        // overwrite, so two compared tables sharing a base name would fail the assertion.
        for (const QString& file : data.entryList()) {
            if (QFileInfo(file).completeBaseName().compare(QFileInfo(name).completeBaseName(),
                                                           Qt::CaseInsensitive) == 0) {
                ASSERT_TRUE(QFile::copy(data.filePath(file), folder_ + file));
            }
        }
        const QString statement = QStringLiteral("select * from %1").arg(name);
        const QString want = expected(connection_, statement);
        EXPECT_EQ(printed(connection_, statement), want);
        EXPECT_EQ(printedCsv(connection_, statement, true),
                  expectedCsv(connection_, statement, true));
        ++compared;
    }
    // Without this, a missing or empty data folder would skip the loop and the test would pass
    // having compared nothing.
    EXPECT_GE(compared, 6);
}

TEST_F(SqlConsoleOutput, EscapesDatesMemosAndEveryCodePageLetterAsBefore)
{
    run(QStringLiteral("create table d.dbf (NAM char(100), DAT date, COMM memo)"));
    // 71 characters, within the 100 that NAM holds.
    const QString cyrillic =
        QStringLiteral("АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдеёжзийклмнопрстуфхцчшщъыьэюя№«»—€");
    run(QStringLiteral(
            "insert into d.dbf (nam, dat, comm) values('%1', '01.02.2024', 'a\tb\\c\r\nd')")
            .arg(cyrillic));
    run(QStringLiteral("insert into d.dbf (nam, comm) values('tab\there \\ back', '')"));
    run(QStringLiteral("insert into d.dbf (nam, dat) values('', '29.02.2024')"));
    // The date repeats the first row's, so that "select distinct dat" has a duplicate to drop: the
    // four rows hold two different dates and one gap.
    run(QStringLiteral("insert into d.dbf (nam, dat) values('  lead and trail  ', '01.02.2024')"));
    for (const QString& statement :
         {QStringLiteral("select * from d.dbf"), QStringLiteral("select * from d.dbf order by nam"),
          QStringLiteral("select distinct dat from d.dbf"),
          QStringLiteral("select count (1) from d.dbf")}) {
        SCOPED_TRACE(statement.toStdString());
        EXPECT_EQ(printed(connection_, statement), expected(connection_, statement));
    }
    // Commas, quotes, line breaks (a lone CR too), white space at either end:
    // quoted in CSV as the export quotes them.
    run(QStringLiteral("insert into d.dbf (nam, comm) values('Брат, 2', 'line\r\nnext\rlone')"));
    run(QStringLiteral("insert into d.dbf (nam, comm) values('\"Брат\" 2', '\"')"));
    // A no-break space opens one cell and closes the other: white space that is not the plain
    // blank. The single arg() fills both places marked %1.
    run(QStringLiteral("insert into d.dbf (nam, comm) values('%1тонкий', 'end%1')")
            .arg(QChar(0x00A0)));
    run(QStringLiteral("insert into d.dbf (nam, comm) values('=1+2', ' ')"));
    for (const QString& statement :
         {QStringLiteral("select * from d.dbf"), QStringLiteral("select * from d.dbf order by nam"),
          QStringLiteral("select distinct nam from d.dbf"),
          QStringLiteral("select count (1) from d.dbf")}) {
        for (const bool mark : {false, true}) {
            SCOPED_TRACE(statement.toStdString());
            EXPECT_EQ(printedCsv(connection_, statement, mark),
                      expectedCsv(connection_, statement, mark));
        }
    }
    // The comment is stored with CR LF and read back, as the program reads
    // it, with one line break.
    EXPECT_TRUE(printed(connection_, QStringLiteral("select * from d.dbf"))
                    .contains(QStringLiteral("a\\tb\\\\c\\nd")));
}

// Every kind of stored date, real days or not, prints as the engine reads it.
TEST_F(SqlConsoleOutput, EveryStoredDatePrintsAsItsCellReads)
{
    // Leap days that exist (2024, 2000) and that do not (2023, 1900), month 13, days 0 and 32,
    // early years, blanks, letters and separators. No printed form is laid down for them; the
    // console must only agree with the engine.
    const QList<QByteArray> stored = {"20240229", "20230229", "19000229", "20000229", "20241231",
                                      "20241301", "20240100", "10000101", "09991231", "00010101",
                                      "00000000", "99991231", "2024 101", "2024-1-1", "        ",
                                      "abcdefgh", "20240132", "1999\t12"};
    run(QStringLiteral("create table d.dbf (NAM char(10), DAT date)"));
    // Inserted in the order of the list, so that record i is the one overwritten with stored[i].
    for (int i = 0; i < stored.size(); ++i)
        run(QStringLiteral("insert into d.dbf (nam, dat) values('%1', '01.01.2001')").arg(i));
    // Each row's date written over in the file, in place.
    const QString path = folder_ + QStringLiteral("d.dbf");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray bytes = file.readAll();
    file.close();
    // Both lengths are stored low byte first: bytes 0x41 0x01 mean 65 + 256 = 321. Without uchar,
    // a byte from 0x80 up could turn negative where char is signed.
    const int headerLength = uchar(bytes[8]) | uchar(bytes[9]) << 8;
    const int recordLength = uchar(bytes[10]) | uchar(bytes[11]) << 8;
    // The date starts 11 bytes into a record, after the deletion mark (1) and NAM (10). With
    // records of 19 bytes, the date of row 2 is at headerLength + 38 + 11. Changing the columns
    // above means changing this offset.
    for (int i = 0; i < stored.size(); ++i)
        bytes.replace(headerLength + i * recordLength + 11, 8, stored[i]);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    file.close();
    for (const QString& statement : {QStringLiteral("select * from d.dbf"),
                                     QStringLiteral("select * from d.dbf order by dat")}) {
        SCOPED_TRACE(statement.toStdString());
        const QString want = expected(connection_, statement);
        // Every row was inserted with 01.01.2001, so this date can come only from the overwritten
        // bytes. It shows that the queries read the changed file.
        EXPECT_TRUE(want.contains(QStringLiteral("29.02.2024")));
        EXPECT_EQ(printed(connection_, statement), want);
        EXPECT_EQ(printedCsv(connection_, statement, false),
                  expectedCsv(connection_, statement, false));
    }
}

// Rows far more than a screenful are written by several threads at once, a
// piece each: they must come out whole, each once, in the result's order.
TEST_F(SqlConsoleOutput, ManyRowsComeOutInTheirOrder)
{
    run(QStringLiteral("create table m.dbf (NAM char(30), OWN char(20), DAT date, COMM memo)"));
    constexpr int Rows = 45000;
    QString values;
    for (int i = 0; i < Rows; ++i) {
        // Rows go in by batches of 500: each multiple of 500 sends the batch before it and starts
        // a new one without a leading comma. The last batch, from 44500 on, is sent after the
        // loop.
        if (i % 500 == 0) {
            if (!values.isEmpty())
                run(QStringLiteral("insert into m.dbf (nam, own, dat, comm) values ") + values);
            values.clear();
        } else {
            values += QLatin1Char(',');
        }
        // Scatters the titles so that sorting has work to do: rows 1 to 4 get 7919, 15838, 23757
        // and 1665. They repeat from row 30011 on, so "order by nam" also meets equal names, whose
        // order must agree.
        const int title = int((qint64(i) * 7919) % 30011);
        values += QStringLiteral("('Диск %1', 'Хозяин %2', '%3.01.2020', '%4')")
                      .arg(title, 6, 10, QLatin1Char('0'))
                      .arg(i % 13)
                      .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                      .arg(i % 1000 == 0 ? QStringLiteral("строка\r\nещё") : QString());
    }
    run(QStringLiteral("insert into m.dbf (nam, own, dat, comm) values ") + values);
    for (const QString& statement :
         {QStringLiteral("select * from m.dbf"), QStringLiteral("select * from m.dbf order by nam"),
          QStringLiteral("select * from m.dbf where own<>'Хозяин 3'")}) {
        SCOPED_TRACE(statement.toStdString());
        const QString want = expected(connection_, statement);
        // The filter on own leaves out the 3462 rows where i % 13 is 3; the remaining 41538 still
        // pass this bound. It keeps the comparison from succeeding on a short result.
        ASSERT_GT(want.count(QLatin1Char('\n')), 40000);
        // Compared inside EXPECT_TRUE, so a failure names the statement without printing two texts
        // of over 40000 lines.
        EXPECT_TRUE(printed(connection_, statement) == want);
        EXPECT_TRUE(printedCsv(connection_, statement, true) ==
                    expectedCsv(connection_, statement, true));
    }
}

} // namespace
} // namespace korvel
