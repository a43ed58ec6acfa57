// SPDX-License-Identifier: GPL-3.0-or-later
// The print layout on its own: the columns fill the page's width whatever the
// table holds, and a page too narrow for the texts wraps them rather than
// cutting or overlapping them.

#include <QDate>
#include <QPageLayout>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <numeric>

#include "view/CataloguePrint.h"
#include "view/ViewSelection.h"

using namespace korvel;

namespace {

// Builds a table with a single row where only the title (column 1) and the comment (column 4)
// vary; the other three cells stay short, so a test can see how those two columns share the page
// with them.
TextTable tableWith(const QString& title, const QString& comment)
{
    TextTable table;
    table.titles =
        QStringList{QStringLiteral("#"), QStringLiteral("Название CD"), QStringLiteral("Тип"),
                    QStringLiteral("Дата записи"), QStringLiteral("Комментарий")};
    table.rows << QStringList{QStringLiteral("1"), title, QStringLiteral("Видео"),
                              QStringLiteral("15.05.2024"), comment};
    return table;
}

// The result is in device pixels at the writer's resolution, the unit the column widths are
// compared in, so the resolution and orientation must be set before this is called.
double paintWidth(QPdfWriter& writer)
{
    return writer.pageLayout().paintRectPixels(writer.resolution()).width();
}

struct Page
{
    QPageLayout::Orientation orientation;
    // Ends up as the suffix of the generated test names, so it must be unique and made of plain
    // letters or digits.
    const char* name;
};

class PrintLayout : public ::testing::TestWithParam<Page>
{
protected:
    // Prints the table to out.pdf in the test's own folder and returns the column widths. It also
    // sets the width member, which is 0 until then, so tests must call this before comparing with
    // width. The writer is local and gone on return, before a test reads the PDF.
    std::vector<double> widthsFor(const TextTable& table, int* pages = nullptr)
    {
        QPdfWriter writer(dir.filePath(QStringLiteral("out.pdf")));
        // At 300 dpi the tolerance of 1.0 in the width checks is one pixel, about 0.08 mm.
        writer.setResolution(300);
        writer.setPageOrientation(GetParam().orientation);
        CataloguePrint layout(table, QStringLiteral("Каталог дисков «discs»"));
        const int printed = layout.print(writer);
        // An ASSERT cannot be used here, because it returns without a value and this method
        // returns one.
        EXPECT_GE(printed, 1);
        if (pages)
            *pages = printed;
        width = paintWidth(writer);
        return layout.columnWidths();
    }

    QTemporaryDir dir;
    double width = 0;
};

} // namespace

TEST_P(PrintLayout, ShortTextsAreSpreadOverThePage)
{
    const std::vector<double> widths = widthsFor(tableWith(QStringLiteral("Doom"), QString()));
    ASSERT_EQ(widths.size(), 5u);
    // The start value has to be 0.0: with an integer 0 the sum would be cut to a whole number at
    // every step.
    EXPECT_NEAR(std::accumulate(widths.begin(), widths.end(), 0.0), width, 1.0);
}

TEST_P(PrintLayout, LongTextsShareThePageAndShortColumnsKeepTheirWords)
{
    const QString longTitle = QStringLiteral("Очень длинное название ").repeated(12);
    // The title comes to 276 characters and the comment to 1760, each ending in a space that is
    // trimmed before the search in the printed text.
    const QString longComment = QStringLiteral("комментарий без конца ").repeated(80);
    int pages = 0;
    const std::vector<double> widths = widthsFor(tableWith(longTitle, longComment), &pages);
    // Stops the test here on a wrong count, since columns 1 and 4 are indexed below.
    ASSERT_EQ(widths.size(), 5u);
    EXPECT_NEAR(std::accumulate(widths.begin(), widths.end(), 0.0), width, 1.0);
    EXPECT_EQ(pages, 1);
    // Neither long column takes the page: the date keeps room for itself.
    EXPECT_LT(widths[1], width * 0.5);
    EXPECT_LT(widths[4], width * 0.5);

    // The date is not broken inside; the long texts are all there.
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    // The width checks above have already run by now, so a skip leaves out only the checks on the
    // text.
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    QProcess process;
    // With -raw the text comes in the order it was drawn, which keeps a cell's wrapped lines from
    // being mixed with its neighbours'; the final dash sends it to standard output.
    process.start(pdftotext, {QStringLiteral("-raw"), dir.filePath(QStringLiteral("out.pdf")),
                              QStringLiteral("-")});
    ASSERT_TRUE(process.waitForFinished(60000));
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    // Wrapping turns spaces into line breaks; folding each run of white space into one space lets
    // a wrapped text be found as one string.
    const QString text =
        QString::fromUtf8(process.readAllStandardOutput()).replace(spaces, QStringLiteral(" "));
    EXPECT_TRUE(text.contains(QStringLiteral(" 15.05.2024 "))) << text.toStdString();
    EXPECT_TRUE(text.contains(longTitle.trimmed()));
    EXPECT_TRUE(text.contains(longComment.trimmed()));
}

namespace {

// A household's catalogue as the grid shows it: its eight columns and the
// comment, long titles and comments, long names, dates in both date columns.
TextTable householdTable(int discs)
{
    auto s = [](const char* text) { return QString::fromUtf8(text); };
    // Titles, types and genres have five entries each and so advance together: disc 2 is Doom,
    // Игры, Шутер. People and comments have four, so the mixture repeats after 20 discs.
    const QStringList titles{
        s("Ёжик в тумане и другие мультфильмы студии Союзмультфильм"),
        s("Official film soundtrack"),
        s("Doom"),
        s("Симфонии Чайковского в исполнении Государственного академического оркестра"),
        s("Энциклопедия Кирилла и Мефодия"),
    };
    const QStringList types{s("Видео"), s("Музыка"), s("Игры"), s("Аудио CD"), s("Софт")};
    const QStringList genres{s("Мультфильм"), s("Документальный"), s("Шутер"),
                             s("Классическая музыка"), s("Энциклопедия")};
    const QStringList people{s("Я"), s("Константин Константинопольский"), s("Анна"),
                             s("Александра Васильевна")};
    const QStringList comments{
        QString(),
        s("Второй диск поцарапан, первая серия не читается на старом проигрывателе"),
        s("Подарок на день рождения. ").repeated(6),
        s("film"),
    };
    ShownDiscs shown;
    for (const QString& title : plainTitles())
        shown.titles << title;
    for (int disc = 0; disc < discs; ++disc) {
        // Steps of 37 days give 24.05.1999, then 30.06.1999. The second date is 30 days later,
        // which is no multiple of 37, so no date occurs twice in the table and a lost one cannot
        // be hidden by another.
        const QDate recorded = QDate(1999, 5, 24).addDays(disc * 37);
        // The order of the cells matters: the test of 300 discs reads the dates at 6 and 7. Cell 7
        // is empty for discs 0, 3, 6 and so on.
        shown.rows << QStringList{
            QString::number(disc + 1),
            titles[disc % titles.size()],
            types[disc % types.size()],
            genres[disc % genres.size()],
            people[disc % people.size()],
            people[(disc + 1) % people.size()],
            recorded.toString(QStringLiteral("dd.MM.yyyy")),
            disc % 3 ? recorded.addDays(30).toString(QStringLiteral("dd.MM.yyyy")) : QString()};
        shown.comments << comments[disc % comments.size()];
    }
    return shown.withComments();
}

QString textOf(const QString& pdf)
{
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    // A function that returns a value cannot skip the test, so a missing tool is recorded as a
    // failure and the text comes back empty.
    EXPECT_FALSE(pdftotext.isEmpty())
        << "pdftotext (poppler-utils) is missing: scripts/install-deps.sh test installs it";
    QProcess process;
    process.start(pdftotext, {QStringLiteral("-raw"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(process.waitForFinished(60000));
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The pieces of words in a printout's text: every word printed must be a
// whole word of the table, the title line or a page's foot, and a word broken
// across two lines leaves pieces that are none.
QString brokenWords(const TextTable& table, const QString& text, int pages)
{
    // Words are split at white space only, so punctuation stays attached both here and in the
    // printed text.
    QSet<QString> words;
    static const QRegularExpression space(QStringLiteral("\\s+"));
    auto addWords = [&](const QString& line) {
        for (const QString& word : line.split(space, Qt::SkipEmptyParts))
            words.insert(word);
    };
    addWords(table.titles.join(QLatin1Char(' ')));
    for (const QStringList& row : table.rows)
        addWords(row.join(QLatin1Char(' ')));
    // The title here repeats the one given to the layout in widthsFor; the two must change
    // together, or its words count as broken.
    addWords(QStringLiteral("Каталог дисков «discs» Страница из"));
    // Covers both the number of each page and the total in the foot.
    for (int page = 1; page <= pages; ++page)
        words.insert(QString::number(page));
    QStringList pieces;
    for (const QString& word : text.split(space, Qt::SkipEmptyParts))
        if (!words.contains(word))
            pieces << word;
    // The cap keeps a failure message readable when much of the text is broken.
    return pieces.join(QLatin1Char(' ')).left(2000);
}

} // namespace

TEST_P(PrintLayout, ThreeHundredDiscsKeepEveryDateAndWordWhole)
{
    const TextTable table = householdTable(300);
    int pages = 0;
    const std::vector<double> widths = widthsFor(table, &pages);
    ASSERT_EQ(widths.size(), 9u);
    EXPECT_NEAR(std::accumulate(widths.begin(), widths.end(), 0.0), width, 1.0);
    const QString text = textOf(dir.filePath(QStringLiteral("out.pdf")));
    // An empty text has no broken words, so without this the next check would pass on nothing.
    ASSERT_FALSE(text.isEmpty());

    const QString broken = brokenWords(table, text, pages);
    EXPECT_TRUE(broken.isEmpty()) << broken.toStdString();

    // Every date is there whole, in both date columns.
    static const QRegularExpression space(QStringLiteral("\\s+"));
    const QStringList printed = text.split(space, Qt::SkipEmptyParts);
    for (const QStringList& row : table.rows) {
        EXPECT_TRUE(printed.contains(row[6])) << row[6].toStdString();
        // Empty parts were dropped from the printed list, so looking for an empty date would fail.
        if (!row[7].isEmpty()) {
            EXPECT_TRUE(printed.contains(row[7])) << row[7].toStdString();
        }
    }
}

// Words too wide for the page side by side at the usual size: the print is
// smaller, not broken.
TEST_P(PrintLayout, ColumnsOfLongWordsPrintSmallerRatherThanBreakThem)
{
    TextTable table;
    for (int column = 0; column < 9; ++column)
        table.titles << QStringLiteral("Столбец");
    // All nine columns need the same long word, so no column has room to spare for another.
    table.rows << QStringList(9, QStringLiteral("Документальный"))
               << QStringList(9, QStringLiteral("Мультфильм"));
    int pages = 0;
    const std::vector<double> widths = widthsFor(table, &pages);
    EXPECT_NEAR(std::accumulate(widths.begin(), widths.end(), 0.0), width, 1.0);
    const QString text = textOf(dir.filePath(QStringLiteral("out.pdf")));
    ASSERT_FALSE(text.isEmpty());
    const QString broken = brokenWords(table, text, pages);
    EXPECT_TRUE(broken.isEmpty()) << broken.toStdString();
}

TEST_P(PrintLayout, TheTextLayerSpellsWordsWithoutLigatures)
{
    // Only the PDF is wanted here. Eight discs are enough: disc 1 has the title with "Official
    // film" and disc 3 the comment "film".
    widthsFor(householdTable(8));
    const QString text = textOf(dir.filePath(QStringLiteral("out.pdf")));
    EXPECT_TRUE(text.contains(QStringLiteral("film"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Official"))) << text.toStdString();
    // These are the Latin ligatures such as ﬁ and ﬃ; a word drawn with one would not be found by a
    // search for its plain letters.
    const QRegularExpression ligature(QStringLiteral("[\\x{FB00}-\\x{FB06}]"));
    EXPECT_FALSE(text.contains(ligature)) << text.toStdString();
}

// Runs each test of the fixture once per orientation, with names ending in /portrait or
// /landscape.
INSTANTIATE_TEST_SUITE_P(Orientations, PrintLayout,
                         ::testing::Values(Page{QPageLayout::Portrait, "portrait"},
                                           Page{QPageLayout::Landscape, "landscape"}),
                         [](const auto& info) { return std::string(info.param.name); });
