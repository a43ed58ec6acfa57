// SPDX-License-Identifier: GPL-3.0-or-later
// The export's file forms: CSV fields and records, the HTML page's escaping,
// the type a file name asks for, and writing a file without ever leaving a
// partial one.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

#include "store/CatalogueExport.h"
#include "store/engine/ShortDate.h"
#include "store/engine/StoreError.h"

using namespace korvel;
using namespace korvel::catalogue_export;

namespace {

// The marker keeps a file that can't be opened apart from an empty one, which reads as an empty
// string.
QString readText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("<missing>");
    return QString::fromUtf8(file.readAll());
}

// Opening with WriteOnly empties an existing file first; the bytes are flushed when file goes out
// of scope.
void writeText(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Returns an empty string when the action succeeds, so a missing error fails a comparison with the
// expected message. Exceptions of other types pass through and fail the test.
QString errorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const StoreError& error) {
        return error.text();
    }
    return {};
}

} // namespace

TEST(CsvField, QuotesWhatRfc4180AndSpreadsheetsNeedQuoted)
{
    struct Case
    {
        QString value;
        // Passed as csvField's second argument: true puts an apostrophe before a value that a
        // spreadsheet would take for a formula, false leaves the value as it is.
        bool guard;
        QString field;
    };
    // The apostrophe is added before the quoting: =HYPERLINK("x") first becomes '=HYPERLINK("x"),
    // then its inner quotes are doubled and the whole is wrapped in quotes. +1 gets the apostrophe
    // but needs no quotes. An equals sign inside a=b is harmless, since only the first character
    // counts. With the guard off, "-1, 2" is still quoted for its comma.
    const Case cases[] = {
        {QStringLiteral("Doom"), true, QStringLiteral("Doom")},
        {QString(), true, QString()},
        {QStringLiteral("Ёжик в тумане"), true, QStringLiteral("Ёжик в тумане")},
        {QStringLiteral("Rock'n'Roll"), true, QStringLiteral("Rock'n'Roll")},
        {QStringLiteral("Vol. 1, 2"), true, QStringLiteral("\"Vol. 1, 2\"")},
        {QStringLiteral("Doom \"Ultimate\""), true, QStringLiteral("\"Doom \"\"Ultimate\"\"\"")},
        {QStringLiteral("\""), true, QStringLiteral("\"\"\"\"")},
        {QStringLiteral("строка\nвторая"), true, QStringLiteral("\"строка\nвторая\"")},
        {QStringLiteral("строка\r\nвторая"), true, QStringLiteral("\"строка\r\nвторая\"")},
        {QStringLiteral(" отступ"), true, QStringLiteral("\" отступ\"")},
        {QStringLiteral("хвост "), true, QStringLiteral("\"хвост \"")},
        // What a spreadsheet would run as a formula starts with an apostrophe.
        {QStringLiteral("=HYPERLINK(\"x\")"), true, QStringLiteral("\"'=HYPERLINK(\"\"x\"\")\"")},
        {QStringLiteral("+1"), true, QStringLiteral("'+1")},
        {QStringLiteral("-1"), true, QStringLiteral("'-1")},
        {QStringLiteral("@SUM(A1)"), true, QStringLiteral("'@SUM(A1)")},
        {QStringLiteral("\tx"), true, QStringLiteral("'\tx")},
        {QStringLiteral("a=b"), true, QStringLiteral("a=b")},
        // Scripts get the value as stored.
        {QStringLiteral("=1+1"), false, QStringLiteral("=1+1")},
        {QStringLiteral("-1, 2"), false, QStringLiteral("\"-1, 2\"")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(csvField(c.value, c.guard), c.field) << c.value.toStdString();
}

TEST(Csv, OneRecordPerRowEndedByCrLfAfterTheByteOrderMark)
{
    TextTable table;
    table.titles = QStringList{QStringLiteral("#"), QStringLiteral("Название CD"),
                               QStringLiteral("Комментарий")};
    // The first row needs quoting for a comma and for a line break within a cell; the second ends
    // in an empty cell, which must still leave its separating comma.
    table.rows << QStringList{QStringLiteral("1"), QStringLiteral("Кино, гр."),
                              QStringLiteral("две\r\nстроки")}
               << QStringList{QStringLiteral("2"), QStringLiteral("Doom"), QString()};

    const QByteArray withMark = csv(table);
    // The mark is three bytes long in UTF-8, hence the mid(3) in the comparisons that follow.
    EXPECT_TRUE(withMark.startsWith("\xEF\xBB\xBF"));
    EXPECT_EQ(QString::fromUtf8(withMark.mid(3)),
              QStringLiteral("#,Название CD,Комментарий\r\n"
                             "1,\"Кино, гр.\",\"две\r\nстроки\"\r\n"
                             "2,Doom,\r\n"));

    CsvOptions plain;
    plain.byteOrderMark = false;
    // Switching the mark off may change nothing else in the output.
    EXPECT_EQ(csv(table, plain), withMark.mid(3));

    // No discs: the titles alone.
    table.rows.clear();
    EXPECT_EQ(csv(table, plain), QByteArray("#,Название CD,Комментарий\r\n"));
}

TEST(Html, EveryValueIsEscapedAndNothingRunsOrLoads)
{
    TextTable table;
    table.titles = QStringList{QStringLiteral("Название CD"), QStringLiteral("Комментарий")};
    // Tags, an ampersand, both kinds of quote, a CR LF and a control character: each would break
    // the page or its markup if copied unchanged.
    table.rows << QStringList{QStringLiteral("<script>alert('x')</script>"),
                              QStringLiteral("A & B \"C\"\r\n<img src=x onerror=alert(1)>")}
               << QStringList{QStringLiteral("Кино"), QStringLiteral("звонок\x07")};
    const QString page = QString::fromUtf8(html(
        table, QStringLiteral("Каталог дисков «<i>x</i>» — Все диски — Количество дисков: 2")));

    EXPECT_TRUE(page.startsWith(QStringLiteral("<!DOCTYPE html>")));
    EXPECT_TRUE(page.contains(QStringLiteral("<meta charset=\"utf-8\">")));
    // Case is ignored because browsers read tag names in any case.
    EXPECT_FALSE(page.contains(QStringLiteral("<script"), Qt::CaseInsensitive));
    EXPECT_FALSE(page.contains(QStringLiteral("<img"), Qt::CaseInsensitive));
    EXPECT_FALSE(page.contains(QStringLiteral("<i>")));
    EXPECT_TRUE(
        page.contains(QStringLiteral("<td>&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;</td>")));
    // CR LF becomes the one line break a browser reads; the cell keeps it.
    EXPECT_TRUE(page.contains(
        QStringLiteral("<td>A &amp; B &quot;C&quot;\n&lt;img src=x onerror=alert(1)&gt;</td>")));
    // The bell character is replaced with U+FFFD, so the reader can see that something stood
    // there.
    EXPECT_TRUE(page.contains(QStringLiteral("<td>звонок\uFFFD</td>")));
    // The heading holds text from outside as well, so it goes through the same escaping as the
    // cells.
    EXPECT_TRUE(
        page.contains(QStringLiteral("<title>Каталог дисков «&lt;i&gt;x&lt;/i&gt;» — Все диски — "
                                     "Количество дисков: 2</title>")));
    EXPECT_TRUE(page.contains(QStringLiteral("<th>Название CD</th><th>Комментарий</th>")));
}

TEST(Html, EscapesEachCharacterThatCouldLeaveItsText)
{
    EXPECT_EQ(htmlEscaped(QStringLiteral("<>&\"'")), QStringLiteral("&lt;&gt;&amp;&quot;&#39;"));
    // A lone CR, a CR LF pair and a lone LF each come out as a single LF, while the tab stays.
    EXPECT_EQ(htmlEscaped(QStringLiteral("a\rb\r\nc\nd\te")), QStringLiteral("a\nb\nc\nd\te"));
    EXPECT_EQ(htmlEscaped(QStringLiteral("Ёлка")), QStringLiteral("Ёлка"));
}

TEST(TitleLine, NamesTheCatalogueTheFilterTheDayAndTheCount)
{
    // The day as the grid writes dates.
    ShortDate::setFormatForTesting(QStringLiteral("dd.MM.yyyy"));
    ExportHeading heading;
    heading.catalogueName = QStringLiteral("discs");
    heading.filterCaption = QStringLiteral("Свои диски");
    heading.date = QDate(2024, 5, 15);
    heading.discCount = 3;
    EXPECT_EQ(titleLine(heading), QStringLiteral("Каталог дисков «discs» — Свои диски — "
                                                 "15.05.2024 — Количество дисков: 3"));
    // Without a filter caption its dash must go too, so that no empty part is left between the
    // name and the day.
    heading.filterCaption.clear();
    EXPECT_EQ(titleLine(heading),
              QStringLiteral("Каталог дисков «discs» — 15.05.2024 — Количество дисков: 3"));
    // A plain TEST has no TearDown, so the format is put back here; the EXPECT checks above do not
    // return early, so this line is reached even when they fail.
    ShortDate::setFormatForTesting(QString());
}

TEST(ShownDiscsTable, TheCommentIsTheLastColumn)
{
    ShownDiscs discs;
    discs.titles = QStringList{QStringLiteral("#"), QStringLiteral("Название CD")};
    discs.rows << QStringList{QStringLiteral("1"), QStringLiteral("Doom")}
               << QStringList{QStringLiteral("2"), QStringLiteral("Кино")};
    // Comments are matched to rows by position. The second disc has none and must still get an
    // empty cell, or its row would be shorter than the titles.
    discs.comments << QStringLiteral("первый") << QString();
    const TextTable table = discs.withComments();
    EXPECT_EQ(table.titles, (QStringList{QStringLiteral("#"), QStringLiteral("Название CD"),
                                         QStringLiteral("Комментарий")}));
    ASSERT_EQ(table.rows.size(), 2);
    EXPECT_EQ(table.rows[0],
              (QStringList{QStringLiteral("1"), QStringLiteral("Doom"), QStringLiteral("первый")}));
    EXPECT_EQ(table.rows[1], (QStringList{QStringLiteral("2"), QStringLiteral("Кино"), QString()}));
}

// A device that keeps only the size of what it was given, and can refuse
// every write after the first few, as a full disk does.
class CountingDevice : public QIODevice
{
public:
    // The default of -1 means no limit, as writeData acts only on zero and positive counts. The
    // device opens itself so that it can be handed to a writer at once.
    explicit CountingDevice(int writesAllowed = -1) : allowed_(writesAllowed)
    {
        open(QIODevice::WriteOnly);
    }
    qint64 total = 0;
    // The biggest single write that arrived; it reveals whether the exporter built the whole file
    // in memory first.
    qint64 largest = 0;

protected:
    // QIODevice requires this override, but the device is write-only and has nothing to give.
    qint64 readData(char*, qint64) override { return -1; }
    // Accepts a write whole or refuses it with -1, never in part. With allowed_ at 2, two writes
    // pass and bring it to 0, and every later one fails without being counted.
    qint64 writeData(const char*, qint64 length) override
    {
        if (allowed_ == 0)
            return -1;
        if (allowed_ > 0)
            --allowed_;
        total += length;
        largest = std::max(largest, length);
        return length;
    }

private:
    // Writes still to be accepted; negative for no limit.
    int allowed_;
};

// Rows made on demand, counting how many were asked for.
TextRows manyRows(int count, int& asked)
{
    TextRows rows;
    rows.titles = {QStringLiteral("Название"), QStringLiteral("Комментарий")};
    rows.freeTextColumns = {0, 1};
    rows.rowCount = count;
    // The lambda keeps a reference to the caller's counter, so that variable must outlive the
    // returned rows. The commas in each title make the CSV form quote it.
    rows.row = [&asked](int row) {
        ++asked;
        return QStringList{QStringLiteral("Диск «%1», часть, вторая").arg(row),
                           QString(60, QChar(u'ё'))};
    };
    return rows;
}

TEST(Streaming, ALongExportGoesOutInPiecesOfBoundedSize)
{
    // Runs the CSV form first and the HTML page second; page in the failure messages tells which
    // one broke.
    for (const bool page : {false, true}) {
        int asked = 0;
        const TextRows rows = manyRows(40000, asked);
        CountingDevice device;
        ASSERT_TRUE(page ? writeHtml(device, rows, QStringLiteral("Каталог"))
                         : writeCsv(device, rows));
        // The counter equals the row count only if no row is skipped or requested twice.
        EXPECT_EQ(asked, rows.rowCount);
        // A CSV record comes to about 169 bytes, 120 of them the sixty two-byte letters of the
        // comment, so 40000 rows make some 6.7 million bytes. This proves that the limit on the
        // next line was tested with a file far larger than one piece.
        EXPECT_GT(device.total, 6'000'000) << page;
        EXPECT_LT(device.largest, 256 * 1024) << page;
    }
}

TEST(Streaming, AFailedWriteStopsTheExportAtOnce)
{
    for (const bool page : {false, true}) {
        int asked = 0;
        const TextRows rows = manyRows(40000, asked);
        // Two writes succeed and the third is refused.
        CountingDevice device(2);
        EXPECT_FALSE(page ? writeHtml(device, rows, QStringLiteral("Каталог"))
                          : writeCsv(device, rows));
        // Rows are made on demand, so the counter shows how far the export went: it may have
        // prepared rows for the pieces it tried to write, but must not run on through all 40000.
        EXPECT_LT(asked, 2000) << page;
    }
}

TEST(FormatFor, HtmlOnlyForAPageName)
{
    EXPECT_EQ(formatFor(QStringLiteral("/x/discs.html")), Format::Html);
    // The extension is compared without regard to case, and both the short and the long form
    // count.
    EXPECT_EQ(formatFor(QStringLiteral("/x/discs.HTM")), Format::Html);
    EXPECT_EQ(formatFor(QStringLiteral("/x/discs.csv")), Format::Csv);
    EXPECT_EQ(formatFor(QStringLiteral("/x/discs")), Format::Csv);
    // Only the file's own name decides; .html in a folder name has no effect, and anything
    // unrecognised becomes CSV.
    EXPECT_EQ(formatFor(QStringLiteral("/x.html/discs.txt")), Format::Csv);
}

TEST(WriteFile, ReplacesAnOldFileWholeAndLeavesNothingElse)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("список.csv"));
    // Much longer than the new content, so a file overwritten in place without being cut would
    // still show old bytes after "new".
    writeText(path, QByteArray(5000, 'x'));
    writeFile(path, "new");
    EXPECT_EQ(readText(path), QStringLiteral("new"));
    // Hidden files are listed too, so a temporary file with a leading dot would be noticed.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("список.csv")});
}

TEST(WriteFile, AFailureSaysWhyInRussianAndCreatesNothing)
{
    QTemporaryDir dir;
    writeText(dir.filePath(QStringLiteral("plain.txt")), "x");
    // A folder that bears the name of the file to be written, for the second case.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.csv")));
    struct Case
    {
        QString path;
        QString error;
    };
    // In turn: the parent folder is missing, the target is itself a folder, and the parent is an
    // ordinary file. The messages name the target by file name alone but give the parent's path in
    // full.
    const Case cases[] = {
        {dir.filePath(QStringLiteral("нет/discs.csv")),
         QStringLiteral("Не удалось сохранить файл discs.csv: папка «%1» не существует.")
             .arg(dir.filePath(QStringLiteral("нет")))},
        {dir.filePath(QStringLiteral("folder.csv")),
         QStringLiteral("Не удалось сохранить файл folder.csv: под этим именем уже есть папка.")},
        {dir.filePath(QStringLiteral("plain.txt/discs.csv")),
         QStringLiteral("Не удалось сохранить файл discs.csv: «%1» не папка.")
             .arg(dir.filePath(QStringLiteral("plain.txt")))},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(errorOf([&] { writeFile(c.path, "data"); }), c.error) << c.path.toStdString();
        // isFile is false for a folder as well, so the check also holds for folder.csv, which does
        // exist.
        EXPECT_FALSE(QFileInfo(c.path).isFile()) << c.path.toStdString();
    }
    // Folders are included in the list to show that the missing parent was not created. Entries
    // come sorted by name, which fixes the order expected here.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("folder.csv"), QStringLiteral("plain.txt")}));
}

TEST(WriteFile, AWriteThatFailsHalfwayKeepsTheOldFileAndLeavesNoPart)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("discs.csv"));
    writeText(path, "old");

    // The file-size limit makes the write fail after its first bytes, as a
    // full disk would.
    std::signal(SIGXFSZ, SIG_IGN);
    // With SIGXFSZ ignored, a write beyond the limit returns an error; by default the signal would
    // end the test process. The old limits are kept here to be put back afterwards.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    // Only the soft limit is lowered. The hard one stays, so an unprivileged process may raise the
    // soft limit again. 4096 bytes is far below the 200000 about to be written.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const QString error = errorOf([&] { writeFile(path, QByteArray(200000, 'y')); });
    // The limit covers the whole process, so it is lifted before any check runs; otherwise a test
    // report written to a file could hit it too.
    setrlimit(RLIMIT_FSIZE, &saved);

    // Only the start is compared, leaving the wording of the reason open.
    EXPECT_TRUE(error.startsWith(QStringLiteral("Не удалось сохранить файл discs.csv: ")))
        << error.toStdString();
    // The old content survives only if the new bytes never went into the target itself before the
    // write was complete.
    EXPECT_EQ(readText(path), QStringLiteral("old"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("discs.csv")});
}
