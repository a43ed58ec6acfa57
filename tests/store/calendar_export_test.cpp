// SPDX-License-Identifier: GPL-3.0-or-later
// The lent discs as an iCalendar file, read back by python3-icalendar.
#include "store/CalendarExport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdlib>

#include "store/CatalogueExport.h"
#include "store/CatalogueFiles.h"
#include "store/DiscCommands.h"
#include "store/QueryStatement.h"
#include "store/SqlText.h"
#include "store/engine/Connection.h"
#include "store/engine/FileSystem.h"
#include "store/engine/Query.h"
#include "store/engine/ShortDate.h"

namespace korvel::calendar_export {
namespace {

// The bare table name works with the connection, whose folder is set in SetUp; calls that take a
// path get dir + T instead.
const QString T = QStringLiteral("discs.dbf");
// calendar() takes the moment as an argument, so a fixed one keeps the exported text independent
// of the clock.
const QDateTime Stamp(QDate(2024, 12, 19), QTime(12, 30), Qt::UTC);
// Carries the comma, semicolon and backslash that iCalendar text must escape. Cyrillic letters
// take two octets each in UTF-8, so a summary with this title exceeds 75 octets and has to be
// folded.
const QString LongTitle = QStringLiteral(
    "Длинное название диска, с запятой; точкой с запятой и \\ чертой — в две строки");

// Each test starts from four discs in a fresh folder: two lent with a return date, one lent
// without, and one still with its owner. Only the first two belong in the calendar. Tests find
// Alien at index 0 and LongTitle at index 1.
class CalendarExportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Fixes the date format, so the machine's own settings can't change the outcome.
        ShortDate::setFormatForTesting(QStringLiteral("dd.MM.yyyy"));
        // The closing slash matters, because file names are appended to dir directly.
        dir = temp.path() + QLatin1Char('/');
        catalogue_files::create(connection, dir, T);
        connection.setFolder(dir);
        connection.connect();
        // Owner and holder are the same person here, which means the disc is at home; the give
        // calls below turn three of the four into loans.
        add(QStringLiteral("Alien"), QStringLiteral("Анна"), QStringLiteral("Анна"));
        add(LongTitle, QStringLiteral("Анна"), QStringLiteral("Анна"));
        add(QStringLiteral("Без срока"), QStringLiteral("Анна"), QStringLiteral("Анна"));
        add(QStringLiteral("Чужой"), QStringLiteral("Вера"), QStringLiteral("Вера"));
        // Alien falls due after LongTitle yet is expected first in the list, so the tests do not
        // assume an order by return date.
        give(QStringLiteral("Alien"), QStringLiteral("Борис"), QDate(2025, 1, 5));
        give(LongTitle, QStringLiteral("Пётр"), QDate(2024, 12, 25));
        give(QStringLiteral("Без срока"), QStringLiteral("Пётр"), std::nullopt);
    }
    // The format is not tied to the fixture object and would otherwise carry over into later tests
    // of the same process.
    void TearDown() override { ShortDate::setFormatForTesting(QString()); }

    // A failed ASSERT leaves only this helper, so SetUp would go on with the next disc.
    void add(const QString& title, const QString& owner, const QString& holder)
    {
        records::NewDisc d;
        d.title = title;
        d.type = QStringLiteral("CD");
        d.owner = owner;
        d.user = holder;
        d.recorded = QDate(2024, 11, 1);
        Query q(connection);
        ASSERT_EQ(records::addUnlessTitleExists(q, T, d), records::AddOutcome::Added);
    }

    // Every loan made here starts on 1 December 2024, the day the first test expects in out.
    // Passing nullopt for due records a loan with no return date.
    void give(const QString& title, const QString& holder, std::optional<QDate> due)
    {
        Query q(connection);
        ASSERT_FALSE(records::give(q, T, title, holder, QDate(2024, 12, 1), due).failure);
    }

    // Queries the loans anew on each call, so the result reflects any give made since.
    QByteArray exported() { return calendar(dir + T, dueLoans(connection, T), Stamp); }

    // Members are destroyed in reverse order, so the connection goes before the folder that holds
    // its files is removed.
    QTemporaryDir temp;
    QString dir;
    Connection connection{std::make_shared<RealFileSystem>()};
};

TEST_F(CalendarExportTest, EveryLentDiscWithADueDateIsOneToDo)
{
    const std::vector<DueLoan> due = dueLoans(connection, T);
    // An ASSERT, because the lines below index into the vector.
    ASSERT_EQ(due.size(), 2u);
    EXPECT_EQ(summaryOf(due[0]), QStringLiteral("Вернуть диск «Alien» (Борис)"));
    EXPECT_EQ(due[0].out, QDate(2024, 12, 1));
    EXPECT_EQ(due[0].due, QDate(2025, 1, 5));
}

TEST_F(CalendarExportTest, LinesAreFoldedAndTextsEscaped)
{
    const QByteArray file = exported();
    EXPECT_TRUE(file.endsWith("END:VCALENDAR\r\n"));
    // Splitting at LF leaves the CR on each line and one empty piece after the last LF, which is
    // why an empty line is accepted below.
    for (const QByteArray& line : file.split('\n')) {
        EXPECT_LE(line.size(), 76) << line.toStdString(); // 75 octets and the CR
        EXPECT_TRUE(line.isEmpty() || line.endsWith('\r')) << line.toStdString();
        // A fold inside a two-octet letter would decode to replacement characters, and encoding
        // those again gives different bytes.
        EXPECT_TRUE(QString::fromUtf8(line).toUtf8() == line) << "a character split";
    }
    // CR LF and a lone LF both become a backslash and the letter n, so no raw line break is left
    // in a value.
    EXPECT_EQ(escaped(QStringLiteral("a,b;c\\d\r\ne\nf")),
              QStringLiteral("a\\,b\\;c\\\\d\\ne\\nf"));
    // Unfolded, the summary is whole again.
    const QString unfolded = QString::fromUtf8(file).replace(QStringLiteral("\r\n "), QString());
    // Removing the folds does not undo the escaping, so the expected title is escaped as well.
    EXPECT_TRUE(
        unfolded.contains(QStringLiteral("SUMMARY:") +
                          escaped(QStringLiteral("Вернуть диск «%1» (Пётр)").arg(LongTitle))));
}

TEST_F(CalendarExportTest, TheSameLoanKeepsItsIdentifierAndADifferentOneDoesNot)
{
    const std::vector<DueLoan> first = dueLoans(connection, T);
    // A new return date is the same loan; a new holder is a new one.
    Query q(connection);
    // Holder unchanged, but both dates differ from those in SetUp; the identifier must survive
    // this so that a calendar can update its entry.
    ASSERT_FALSE(records::give(q, T, QStringLiteral("Alien"), QStringLiteral("Борис"),
                               QDate(2024, 12, 10), QDate(2025, 2, 1))
                     .failure);
    const std::vector<DueLoan> moved = dueLoans(connection, T);
    EXPECT_EQ(uidOf(dir + T, moved[0]), uidOf(dir + T, first[0]));
    // Repeats the previous dates, so the holder is the only thing that can change the identifier.
    ASSERT_FALSE(records::give(q, T, QStringLiteral("Alien"), QStringLiteral("Вера"),
                               QDate(2024, 12, 10), QDate(2025, 2, 1))
                     .failure);
    const std::vector<DueLoan> passed = dueLoans(connection, T);
    EXPECT_NE(uidOf(dir + T, passed[0]), uidOf(dir + T, first[0]));
    // Two discs of one catalogue must not share an identifier either.
    EXPECT_NE(uidOf(dir + T, first[0]), uidOf(dir + T, first[1]));
}

TEST_F(CalendarExportTest, IcalendarReadsEveryLoan)
{
    // The shell command returns zero only if the import works; otherwise the test is skipped, not
    // failed.
    if (std::system("/usr/bin/python3 -c 'import icalendar' 2>/dev/null") != 0)
        GTEST_SKIP() << "python3-icalendar is not installed";
    const QString path = dir + QStringLiteral("loans.ics");
    catalogue_export::writeFile(path, exported());
    QFile script(dir + QStringLiteral("read.py"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The script reduces the parsed calendar to one JSON object, so the checks below see what an
    // independent reader understood and not the raw text.
    script.write("import icalendar, json, sys\n"
                 "cal = icalendar.Calendar.from_ical(open(sys.argv[1], 'rb').read())\n"
                 "todos = []\n"
                 "for t in cal.walk('VTODO'):\n"
                 "    alarms = [a for a in t.walk('VALARM')]\n"
                 "    todos.append({'uid': str(t['UID']), 'summary': str(t['SUMMARY']),\n"
                 "      'due': t.decoded('DUE').isoformat(),\n"
                 "      'trigger': str(alarms[0].decoded('TRIGGER')) if alarms else '',\n"
                 "      'related': str(alarms[0]['TRIGGER'].params.get('RELATED', '')),\n"
                 "      'action': str(alarms[0]['ACTION']) if alarms else ''})\n"
                 "print(json.dumps({'version': str(cal['VERSION']), 'todos': todos}))\n");
    // Flushes the script to disk before python opens it.
    script.close();
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {script.fileName(), path});
    ASSERT_TRUE(python.waitForFinished(20000));
    const QByteArray output = python.readAllStandardOutput();
    const QJsonObject read = QJsonDocument::fromJson(output).object();
    // Output that is not JSON, such as nothing at all after a python exception, parses to an empty
    // object; the message then shows what python printed.
    ASSERT_FALSE(read.isEmpty()) << output.toStdString()
                                 << python.readAllStandardError().toStdString();
    EXPECT_EQ(read.value(QStringLiteral("version")).toString(), QStringLiteral("2.0"));
    const QJsonArray todos = read.value(QStringLiteral("todos")).toArray();
    ASSERT_EQ(todos.size(), 2);
    const QJsonObject alien = todos[0].toObject();
    EXPECT_EQ(alien.value(QStringLiteral("summary")).toString(),
              QStringLiteral("Вернуть диск «Alien» (Борис)"));
    // A bare date without a time shows that DUE was written as a day, not as a moment.
    EXPECT_EQ(alien.value(QStringLiteral("due")).toString(), QStringLiteral("2025-01-05"));
    // Nine hours after the related end. For a to-do END is the due date, so the reminder for 5
    // January comes at 9:00 that morning.
    EXPECT_EQ(alien.value(QStringLiteral("trigger")).toString(), QStringLiteral("9:00:00"));
    EXPECT_EQ(alien.value(QStringLiteral("related")).toString(), QStringLiteral("END"));
    EXPECT_EQ(alien.value(QStringLiteral("action")).toString(), QStringLiteral("DISPLAY"));
    const QJsonObject long_ = todos[1].toObject();
    // The parser has undone both folding and escaping, so the plain title is expected here.
    EXPECT_EQ(long_.value(QStringLiteral("summary")).toString(),
              QStringLiteral("Вернуть диск «%1» (Пётр)").arg(LongTitle));
    EXPECT_NE(alien.value(QStringLiteral("uid")).toString(),
              long_.value(QStringLiteral("uid")).toString());
}

} // namespace
} // namespace korvel::calendar_export
