// SPDX-License-Identifier: GPL-3.0-or-later
// «Экспорт...» and «Печать...»: the discs the grid shows, under its filter and
// sort, read back from the files by the tools a user's programs stand for
// (Python's csv module and html.parser, poppler's pdftotext), and the File
// menu that holds the two items.

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <algorithm>
#include <gtest/gtest.h>

#include "shell/Tmain.h"
#include "support/ProgramFixture.h"
#include "ui/MenuLetters.h"
#include "view/CatalogueGrid.h"
#include "view/CatalogueModel.h"

using namespace korvel;
using namespace korvel::test;

namespace {

// Cyrillic, apostrophes, commas, double quotes, markup and comments of several lines.
const std::vector<DiscRow> Discs = {
    {QStringLiteral("Rock'n'Roll, том 2"),
     QStringLiteral("Музыка"),
     QStringLiteral("Рок"),
     QStringLiteral("Я"),
     QStringLiteral("Я"),
     QDate(2024, 5, 1),
     {},
     QStringLiteral("Первая строка\nвторая, с \"кавычками\"")},
    {QStringLiteral("Doom \"Ultimate\""), QStringLiteral("Игры"), QStringLiteral("Шутер"),
     QStringLiteral("Я"), QStringLiteral("Борис"), QDate(2024, 5, 2), QDate(2024, 6, 1),
     QStringLiteral("на время, до лета")},
    {QStringLiteral("Ёжик в тумане"),
     QStringLiteral("Видео"),
     QStringLiteral("Мультфильм"),
     QStringLiteral("Анна"),
     QStringLiteral("Анна"),
     QDate(2024, 5, 3),
     {},
     QStringLiteral("чужой")},
    {QStringLiteral("<b>Не жирный</b> & Co"),
     QStringLiteral("Софт"),
     QStringLiteral("Утилиты"),
     QStringLiteral("Я"),
     QStringLiteral("Я"),
     QDate(2024, 5, 4),
     {},
     QStringLiteral("строка 1\r\nстрока 2\r\nстрока 3")},
    {QStringLiteral("Ёлка"),
     QStringLiteral("Видео"),
     QStringLiteral("Комедия"),
     QStringLiteral("Я"),
     QStringLiteral("Я"),
     QDate(2024, 5, 5),
     {},
     {}},
};

// Returns an empty string when the tool is found in neither place; the tests then skip themselves
// instead of failing.
QString findTool(const QString& name)
{
    // Debian's own first, as the end-to-end tests take it.
    const QString system = QStringLiteral("/usr/bin/") + name;
    if (QFileInfo(system).isExecutable())
        return system;
    return QStandardPaths::findExecutable(name);
}

// The tool's standard output; the test fails when it does not end well.
QByteArray run(const QString& program, const QStringList& arguments)
{
    // Gives the tool a minute. A program that cannot be started also makes waitForFinished()
    // return false, so both cases end in the same failure and an empty result. A bad exit code is
    // reported as well, but whatever was printed is still returned, so the caller's own comparison
    // shows what came out.
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000)) {
        ADD_FAILURE() << program.toStdString() << " did not finish";
        return {};
    }
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    // The streamed text is evaluated only when the check fails, so the error output is read just
    // for the failure message.
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput();
}

// "utf-8-sig" drops the byte-order mark, which would otherwise stick to the first column's title.
// newline="" hands line breaks inside quoted fields to the csv module unchanged. json.dumps writes
// non-ASCII letters as escapes, so the console's encoding cannot damage the Cyrillic text on its
// way back. With "-c" the script's first argument, the path, is sys.argv[1].
const QString ReadCsv = QStringLiteral(R"PY(
import csv, json, sys
with open(sys.argv[1], encoding="utf-8-sig", newline="") as f:
    print(json.dumps(list(csv.reader(f))))
)PY");

// The page's cells row by row, its heading and title, and anything that
// would run or fetch something.
const QString ReadHtml = QStringLiteral(R"PY(
import json, sys
from html.parser import HTMLParser

ACTIVE = {"script", "iframe", "frame", "object", "embed", "link", "img", "base", "form",
          "applet", "audio", "video", "source", "svg", "math"}

class Page(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.rows, self.cell, self.inside = [], None, None
        self.texts = {"h1": "", "title": ""}
        self.active = []
    def handle_starttag(self, tag, attrs):
        if tag in ACTIVE:
            self.active.append(tag)
        for name, value in attrs:
            if name.startswith("on") or name in ("src", "href", "action", "srcset"):
                self.active.append(tag + " " + name)
            if name == "http-equiv" and value.lower() == "refresh":
                self.active.append("refresh")
        if tag == "tr":
            self.rows.append([])
        elif tag in ("td", "th"):
            self.cell = ""
        elif tag in self.texts:
            self.inside = tag
    def handle_endtag(self, tag):
        if tag in ("td", "th"):
            self.rows[-1].append(self.cell)
            self.cell = None
        elif tag == self.inside:
            self.inside = None
    def handle_data(self, data):
        if self.cell is not None:
            self.cell += data
        elif self.inside:
            self.texts[self.inside] += data

with open(sys.argv[1], "rb") as f:
    text = f.read().decode("utf-8")
page = Page()
page.feed(text)
page.close()
print(json.dumps({"rows": page.rows, "h1": page.texts["h1"], "title": page.texts["title"],
                  "active": page.active}))
)PY");

// Turns the script's array of arrays into lists that compare directly with gridWithComments().
// Output that is not valid JSON gives an empty array, hence no rows, and the comparison in the
// test fails.
QList<QStringList> rowsOf(const QJsonArray& array)
{
    QList<QStringList> rows;
    for (const QJsonValue& row : array) {
        QStringList cells;
        for (const QJsonValue& cell : row.toArray())
            cells << cell.toString();
        rows << cells;
    }
    return rows;
}

// A file that is missing or cannot be opened reads as empty, so a test that needs the file to
// exist has to check for content too.
QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One text a line break never splits: every run of white space as one blank.
QString collapsed(const QString& text)
{
    // Static, so the expression is compiled once for the many cells it is used on. The text is
    // copied first because replace() changes the string it is called on. "a\r\n  b " becomes "a
    // b". A form feed counts as white space too, so a page break also turns into one blank.
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    return QString(text).replace(spaces, QStringLiteral(" ")).trimmed();
}

// The pair goes first: were single "\r" replaced before it, "\r\n" would become "\n\n" and one
// line break would count as two. "строка 1\r\nстрока 2" comes out with a single "\n" between the
// lines.
QString lineBreaksAsBrowsersRead(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

// Each test starts from a running program whose grid shows less than the catalogue holds, in an
// order chosen by a sort. An export that ignored the filter or the sort would therefore differ
// from gridWithComments(), which is the reference for the files and the printout. The tests then
// queue their answers and trigger the menu items.
class ExportCommands : public ::testing::Test
{
protected:
    // The assertions prove the starting state, since the tests' expectations are built on it; a
    // fatal failure here keeps the test body from running. Four rows remain because «Ёжик в
    // тумане» belongs to «Анна». The Doom disc is held by «Борис» but owned by «Я», so it stays.
    // The star in the title checked here marks the sorted column.
    void SetUp() override
    {
        program.folder.createCatalogue(QStringLiteral("discs.dbf"), Discs);
        program.folder.useCatalogue(QStringLiteral("discs.dbf"));
        program.start();
        ASSERT_FALSE(program.ended());
        // Own discs, by title: four of the five, in an order of the sort's own.
        main().filterClick(FilterItem::OwnDiscs);
        main().sortClick(SortItem::ByTitle);
        ASSERT_EQ(model().rowCount(), 4);
        ASSERT_EQ(model().title(1), QStringLiteral("Название CD *"));
        ASSERT_EQ(main().panelText(1), QStringLiteral("Свои диски"));
    }

    Tmain& main() { return program.main(); }
    const CatalogueModel& model() { return *main().grid->catalogue(); }

    // What the grid shows, each row followed by its disc's comment, under the
    // grid's titles without the sort mark and «Комментарий».
    QList<QStringList> gridWithComments()
    {
        // Builds the expected table from the live grid: one row of titles and one row for each
        // disc shown. With eight grid columns the comment lands at index 8, and index 0 is the
        // number column, so a disc's title is at index 1.
        QList<QStringList> rows;
        QStringList titles;
        for (int column = 0; column < model().columnCount(); ++column) {
            QString title = model().headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
            // Cuts the blank and the star, two characters, so «Название CD *» becomes «Название
            // CD».
            if (title.endsWith(QStringLiteral(" *")))
                title.chop(2);
            titles << title;
        }
        rows << (titles << QStringLiteral("Комментарий"));
        // The comment is not a column of the grid, so it comes from the query. The same row number
        // is used for model and query, which holds only while both list the discs in the same
        // order.
        const int comment = main().mainQuery().columnIndex(QStringLiteral("COMM"));
        for (int row = 0; row < model().rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < model().columnCount(); ++column)
                cells << model().index(row, column).data().toString();
            rows << (cells << main().mainQuery().value(row, comment));
        }
        return rows;
    }

    // Queues the path before triggering the item, because the dialog takes its answer from the
    // script while the command runs. The path comes back whether or not a file was written. The
    // name may include a folder, as the failing test uses, and its extension is the only thing by
    // which the tests ask for CSV or HTML.
    QString exportTo(const QString& name)
    {
        const QString path = program.folder.catalogueDir() + name;
        program.prompter.saveFile(path);
        main().exportItem->trigger();
        return path;
    }

    ProgramFixture program;
};

} // namespace

TEST_F(ExportCommands, TheCsvHoldsTheGridsRowsAndCommentsAsPythonReadsThem)
{
    const QString python = findTool(QStringLiteral("python3"));
    if (python.isEmpty())
        GTEST_SKIP() << "python3 is not installed";
    const QString path = exportTo(QStringLiteral("список.csv"));

    // The save dialog must be the last thing asked: a further question or message after it would
    // show up here as another kind.
    const Asked& dialog = program.prompter.asked().back();
    ASSERT_EQ(dialog.kind, Asked::Kind::SaveFile);
    EXPECT_EQ(dialog.request.title, QStringLiteral("Экспорт списка дисков"));
    EXPECT_EQ(dialog.request.filterText,
              QStringLiteral("Таблица CSV ( *.csv );;Страница HTML ( *.html )"));
    // The request's directory holds a whole file path, so the dialog opens in the catalogue's
    // folder with a name already proposed: discs.dbf leads to discs.csv.
    EXPECT_EQ(dialog.request.directory,
              program.folder.catalogueDir() + QStringLiteral("discs.csv"));
    EXPECT_EQ(dialog.request.defaultSuffix, QStringLiteral("csv"));

    const QByteArray bytes = bytesOf(path);
    // The mark lets spreadsheet programs recognise the file as UTF-8; without it many would read
    // the Cyrillic text in a local code page.
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF")) << "no byte-order mark";
    const QJsonDocument read =
        QJsonDocument::fromJson(run(python, {QStringLiteral("-c"), ReadCsv, path}));
    const QList<QStringList> rows = rowsOf(read.array());
    const QList<QStringList> grid = gridWithComments();
    EXPECT_EQ(rows, grid);
    // One row of titles and four discs. The checks below index into the rows, so a wrong count has
    // to stop the test here. They compare with literal texts because the comparison above takes
    // its expectation from the program itself and would not notice a mistake that grid and file
    // share.
    ASSERT_EQ(rows.size(), 5);
    // The filter's and the sort's discs: not someone else's, under the plain
    // title (a spreadsheet takes the first row for the column names).
    EXPECT_EQ(rows[0][1], QStringLiteral("Название CD"));
    EXPECT_EQ(rows[0][8], QStringLiteral("Комментарий"));
    for (const QStringList& row : rows)
        EXPECT_NE(row[1], QStringLiteral("Ёжик в тумане"));
    // Dates as the grid writes them; a comment's line break inside its one field.
    const auto rock = std::find_if(rows.begin(), rows.end(), [](const QStringList& row) {
        // value(1) gives an empty string for a row that is too short, where operator[] would be
        // out of range.
        return row.value(1) == QStringLiteral("Rock'n'Roll, том 2");
    });
    ASSERT_NE(rock, rows.end());
    EXPECT_EQ(rock->value(6), QStringLiteral("01.05.2024"));
    EXPECT_EQ(rock->value(8), QStringLiteral("Первая строка\nвторая, с \"кавычками\""));
    // After a successful export the first panel names the file, written with the platform's own
    // separators.
    EXPECT_EQ(main().panelText(0),
              QStringLiteral("Список дисков сохранён в файл ") + QDir::toNativeSeparators(path));
}

// Checks the page twice: as raw bytes, to see how special characters are written, and through a
// parser, to see that they come back as the same values. The disc titled "<b>Не жирный</b> & Co"
// covers both: its markup must be in the file as text, and the parsed cell must equal the grid's.
TEST_F(ExportCommands, TheHtmlPageHoldsTheSameValuesEscapedAndRunsNothing)
{
    const QString python = findTool(QStringLiteral("python3"));
    if (python.isEmpty())
        GTEST_SKIP() << "python3 is not installed";
    const QString path = exportTo(QStringLiteral("список.html"));
    const QByteArray bytes = bytesOf(path);
    ASSERT_FALSE(bytes.isEmpty());
    // Unlike the CSV, the page carries no byte-order mark.
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(bytes.contains("&lt;b&gt;Не жирный&lt;/b&gt; &amp; Co"));
    EXPECT_TRUE(bytes.contains("Doom &quot;Ultimate&quot;"));
    EXPECT_TRUE(bytes.contains("Rock&#39;n&#39;Roll, том 2"));

    const QJsonObject page =
        QJsonDocument::fromJson(run(python, {QStringLiteral("-c"), ReadHtml, path})).object();
    // The script lists tags and attributes that load or run something; an empty list means it met
    // none of them.
    EXPECT_EQ(page.value(QStringLiteral("active")).toArray(), QJsonArray());
    // The heading tells which discs these are: the catalogue's name, the filter, the sort, the
    // date and the number of discs shown, 4 and not the catalogue's 5. The date comes from the
    // fixture, as this test sets no clock.
    const QString title =
        QStringLiteral("Каталог дисков «discs» — Свои диски — по названию — 15.05.2024 — "
                       "Количество дисков: 4");
    EXPECT_EQ(page.value(QStringLiteral("h1")).toString(), title);
    EXPECT_EQ(page.value(QStringLiteral("title")).toString(), title);

    // Only the line breaks are adjusted before comparing. The comment of three lines with "\r\n"
    // between them is expected with "\n"; every other character must match the grid.
    QList<QStringList> expected = gridWithComments();
    for (QStringList& row : expected)
        for (QString& cell : row)
            cell = lineBreaksAsBrowsersRead(cell);
    EXPECT_EQ(rowsOf(page.value(QStringLiteral("rows")).toArray()), expected);
}

TEST_F(ExportCommands, AnExistingFileIsReplacedOnlyWhenTheUserSaysSo)
{
    // The path the dialog itself proposes, as the CSV test shows, so this is what a user who just
    // accepts the proposal would meet.
    const QString path = program.folder.catalogueDir() + QStringLiteral("discs.csv");
    {
        // The inner scope closes the file, so "old" is on the disk before the export looks at it.
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    // No: the dialog comes back, proposing the same file; then cancelled.
    program.prompter.saveFile(path).answer(Answer::No).saveFile(QString());
    // One click uses three answers in order: the path, the No, and an empty path, which cancels
    // the second dialog.
    main().exportItem->trigger();
    EXPECT_EQ(bytesOf(path), QByteArray("old"));
    ASSERT_NE(program.prompter.lastMessage(), nullptr);
    EXPECT_EQ(program.prompter.lastMessage()->caption, QStringLiteral("Экспорт"));
    EXPECT_EQ(program.prompter.lastMessage()->text,
              QStringLiteral("Файл discs.csv уже существует.\rЗаменить его?"));
    // The last thing asked is the second dialog, which starts from the refused path and not from a
    // fresh proposal.
    EXPECT_EQ(program.prompter.asked().back().request.directory, path);

    program.prompter.saveFile(path).answer(Answer::Yes);
    main().exportItem->trigger();
    // The old content is gone and the file begins with the mark and the number column's title. "#"
    // is no hexadecimal digit, so it ends the "\xBF" escape instead of becoming part of it.
    EXPECT_TRUE(bytesOf(path).startsWith("\xEF\xBB\xBF#,"));
    // Both runs together took every queued answer, so no dialog or question was left out.
    EXPECT_TRUE(program.prompter.scriptUsed());
}

TEST_F(ExportCommands, AFailedWriteSaysWhyAndLeavesNoFile)
{
    // The error is what this test is about, so the prompter is told to accept one.
    program.prompter.allowErrors(true);
    // This folder is never made. The message must name the file and the folder apart, and the last
    // check makes sure that the export does not create the folder to get round the problem.
    const QString missing = program.folder.catalogueDir() + QStringLiteral("нет");
    const QString path = exportTo(QStringLiteral("нет/discs.csv"));
    EXPECT_EQ(program.prompter.errorTexts(),
              QStringList{QStringLiteral("Не удалось сохранить файл discs.csv: папка «%1» не "
                                         "существует.")
                              .arg(missing)});
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_FALSE(QFileInfo::exists(missing));
}

// Prints to a PDF and reads the text back with a separate tool, so the test sees what is really on
// the page and not what the program meant to draw.
TEST_F(ExportCommands, ThePrintoutHoldsEveryTitleAndPrintsToPdf)
{
    const QString pdftotext = findTool(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    const QString pdf = program.folder.catalogueDir() + QStringLiteral("список.pdf");
    program.printing.printToPdf(pdf);
    main().printItem->trigger();
    EXPECT_EQ(program.printing.previews, 1);
    EXPECT_EQ(program.printing.lastDocName, QStringLiteral("discs"));
    EXPECT_TRUE(program.printing.lastLandscape);
    ASSERT_TRUE(bytesOf(pdf).startsWith("%PDF"));

    // "-raw" keeps the text in the order it was drawn instead of imitating the page's layout, and
    // "-" sends it to the standard output, where run() collects it.
    const QString text =
        QString::fromUtf8(run(pdftotext, {QStringLiteral("-raw"), pdf, QStringLiteral("-")}));
    // pdftotext ends each page with a form feed, so the split leaves an empty piece after the last
    // one. Skipping empty parts makes the number of parts the number of pages.
    const QStringList pages = text.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    ASSERT_EQ(pages.size(), 1) << text.toStdString();
    // A cell too long for its column is broken over several lines. Collapsing both the page and
    // the cell makes each break a single blank, so the text is found wherever it was wrapped.
    const QString page = collapsed(pages[0]);
    EXPECT_TRUE(page.contains(QStringLiteral("Каталог дисков «discs» — Свои диски — по названию — "
                                             "15.05.2024 — Количество дисков: 4")))
        << page.toStdString();
    EXPECT_FALSE(page.contains(QStringLiteral("Название CD *"))) << page.toStdString();
    // The first of these rows holds the titles, so they are looked for too. An empty cell, such as
    // a return date not set, is contained in every text and passes without proving anything.
    for (const QStringList& row : gridWithComments())
        for (const QString& cell : row)
            EXPECT_TRUE(page.contains(collapsed(cell))) << cell.toStdString();
    EXPECT_FALSE(page.contains(QStringLiteral("Ёжик")));
    EXPECT_TRUE(page.contains(QStringLiteral("Страница 1 из 1")));
}

// An empty path stands for closing the preview without printing. The preview was shown once, and
// the user gets no message, neither an error nor a confirmation.
TEST_F(ExportCommands, ClosingThePreviewPrintsNothing)
{
    program.printing.printToPdf(QString());
    main().printItem->trigger();
    EXPECT_EQ(program.printing.previews, 1);
    EXPECT_EQ(program.prompter.count(), 0);
}

// --- The File menu -------------------------------------------------------------------

TEST(ExportMenu, TheFileMenuKeepsItsItemsWithTheTwoAboveExit)
{
    // createWindows() is enough here: the menu's items are compared without a start or a
    // catalogue.
    ProgramFixture program;
    program.createWindows();
    Tmain& m = program.main();
    QStringList items;
    // Writes each action as caption|status tip|shortcut and a separator as "-". An entry that ends
    // in "|" has no shortcut. One comparison of the whole list then catches a moved, missing or
    // additional item as well as a changed text.
    for (QAction* action : m.fileMenu->actions())
        items << (action->isSeparator()
                      ? QStringLiteral("-")
                      : menu_letters::caption(action) + QLatin1Char('|') + action->statusTip() +
                            QLatin1Char('|') +
                            action->shortcut().toString(QKeySequence::PortableText));
    EXPECT_EQ(
        items,
        (QStringList{
            QStringLiteral("Создать|Создать базу данных *.dbf|"),
            QStringLiteral("Сохранить как|Сохранить текущую базу данных в другой файл *.dbf|"),
            QStringLiteral("Загрузить|Загрузить базу данных *.dbf|"),
            QStringLiteral("-"),
            QStringLiteral("Выбрать имя|Выбрать имя текущего пользователя. Имя "
                           "пользователя необходимо для идентификации владельца...|"),
            QStringLiteral("-"),
            QStringLiteral("Очистить базу|Стереть всю информацию из базы данных|"),
            QStringLiteral("-"),
            QStringLiteral("Экспорт...|Сохранить показанные диски в файл CSV или HTML|"),
            QStringLiteral("Импорт...|Добавить в базу данных диски из другого файла|"),
            QStringLiteral("Печать...|Напечатать список показанных дисков|Ctrl+P"),
            QStringLiteral("Восстановить...|Вернуть базу данных к сохранённой копии|"),
            QStringLiteral("Статистика...|Показать каталог и выдачи в картинках|"),
            QStringLiteral("Экспорт в календарь...|Сохранить сроки возврата отданных дисков в "
                           "файл календаря|"),
            QStringLiteral("-"),
            QStringLiteral("Выход|Выйти из программы|F10"),
        }));
    EXPECT_EQ(m.exportItem->objectName(), QStringLiteral("exportItem"));
    EXPECT_EQ(m.printItem->objectName(), QStringLiteral("printItem"));

    // A screen reader names them like every other item, and can press them.
    for (QAction* action : {m.exportItem, m.printItem}) {
        // Null when nothing describes the action to assistive tools, so it is asserted before
        // being used.
        QAccessibleInterface* item = QAccessible::queryAccessibleInterface(action);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->role(), QAccessible::MenuItem);
        EXPECT_EQ(item->text(QAccessible::Name), menu_letters::caption(action));
        ASSERT_NE(item->actionInterface(), nullptr);
        EXPECT_EQ(item->actionInterface()->actionNames(),
                  QStringList{QAccessibleActionInterface::pressAction()});
    }
    // The accelerator is read out in the platform's own notation, while the list above uses the
    // portable one, so the expected text is converted by Qt rather than written out.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(m.printItem)->text(QAccessible::Accelerator),
              QKeySequence(Qt::CTRL | Qt::Key_P).toString(QKeySequence::NativeText));
}

TEST(ExportMenu, WithoutACatalogueBothAreOffAndDoNothing)
{
    ProgramFixture program;
    program.folder.settings().writeText(QStringLiteral("KORVEL CONFIG"), QStringLiteral("Owner"),
                                        QStringLiteral("Я")); // no catalogue: the not-found path
    program.start();
    Tmain& m = program.main();
    EXPECT_FALSE(m.exportItem->isEnabled());
    EXPECT_FALSE(m.printItem->isEnabled());
    // The start without a catalogue may have left messages in the record; they are dropped so that
    // the count of 0 below speaks only of the two commands.
    program.prompter.clear();
    // Called directly all the same (a shortcut in flight), they ask nothing.
    m.exportItemClick();
    // A disabled action does not fire, but a direct call goes past that, so each handler has to
    // check for a catalogue itself.
    m.printItemClick();
    EXPECT_EQ(program.prompter.count(), 0);
    EXPECT_EQ(program.printing.previews, 0);

    // Still no catalogue: these calls only show that both items belong to the set that the two
    // methods switch on and off.
    m.MenuEnable();
    EXPECT_TRUE(m.exportItem->isEnabled());
    EXPECT_TRUE(m.printItem->isEnabled());
    m.MenuDisable();
    EXPECT_FALSE(m.exportItem->isEnabled());
    EXPECT_FALSE(m.printItem->isEnabled());
}

// The same obstacle as for the export, a folder that does not exist, but met while printing. Here
// the message names the whole path, and no file may be left behind.
TEST_F(ExportCommands, APdfFileThatCannotBeWrittenIsReported)
{
    program.prompter.allowErrors(true);
    const QString pdf = program.folder.catalogueDir() + QStringLiteral("нет/список.pdf");
    program.printing.printToPdf(pdf);
    main().printItem->trigger();
    EXPECT_EQ(program.prompter.errorTexts(),
              QStringList{QStringLiteral("Не удалось напечатать список дисков в файл %1: файл не "
                                         "открывается для записи.")
                              .arg(pdf)});
    EXPECT_FALSE(QFileInfo::exists(pdf));
}

// --- A printout of several pages --------------------------------------------------

TEST(ExportPrint, EveryPageRepeatsTheColumnTitlesAndNoTextIsCut)
{
    const QString pdftotext = findTool(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    // Short titles, titles of a hundred characters, and one comment longer than a page.
    std::vector<DiscRow> discs;
    // Ninety numbered lines, so that each one can be looked for after the comment has been spread
    // over pages.
    QStringList longComment;
    for (int line = 1; line <= 90; ++line)
        longComment << QStringLiteral("строка комментария %1").arg(line);
    // Every tenth title is long, fifteen in all. The number is padded to three digits, as in «Диск
    // 007», so no short title is the beginning of another: without the padding «Диск 1» would be
    // found inside «Диск 10» even if it had not been printed.
    for (int n = 1; n <= 150; ++n) {
        const QString title =
            n % 10 == 0 ? QStringLiteral("Очень длинное название диска %1 со всеми подробностями "
                                         "о записи, её содержании и происхождении")
                              .arg(n, 3, 10, QLatin1Char('0'))
                        : QStringLiteral("Диск %1").arg(n, 3, 10, QLatin1Char('0'));
        discs.push_back({title,
                         QStringLiteral("Видео"),
                         QStringLiteral("Драма"),
                         QStringLiteral("Я"),
                         QStringLiteral("Я"),
                         QDate(2024, 5, 1),
                         {},
                         n == 75 ? longComment.join(QLatin1Char('\n')) : QString()});
    }
    // discs[9] is disc 010, the first with a long title. The padding gives all the long titles the
    // same length, so checking one is enough.
    ASSERT_LE(discs[9].nam.size(), 100);
    ProgramFixture program;
    program.folder.createCatalogue(QStringLiteral("discs.dbf"), discs);
    program.folder.useCatalogue(QStringLiteral("discs.dbf"));
    program.start();
    ASSERT_EQ(program.main().mainQuery().rowCount(), 150);

    const QString pdf = program.folder.catalogueDir() + QStringLiteral("список.pdf");
    program.printing.printToPdf(pdf);
    program.main().printItem->trigger();
    const QString text =
        QString::fromUtf8(run(pdftotext, {QStringLiteral("-raw"), pdf, QStringLiteral("-")}));
    const QStringList pages = text.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    // Only a lower bound, because the number of pages depends on the fonts of the system. The
    // checks below use pages[0] and pages[1] directly, so too few pages must stop the test.
    ASSERT_GE(pages.size(), 4) << text.toStdString();

    const QStringList titles{QStringLiteral("Название CD"),   QStringLiteral("Тип"),
                             QStringLiteral("Жанр"),          QStringLiteral("Владелец"),
                             QStringLiteral("У кого диск"),   QStringLiteral("Дата записи"),
                             QStringLiteral("Дата возврата"), QStringLiteral("Комментарий")};
    // Checks every page for the column titles and for its own number. The total in «Страница 2 из
    // 5» is the count found in the PDF, so a total worked out wrongly before printing fails on
    // each page.
    for (int index = 0; index < pages.size(); ++index) {
        const QString page = collapsed(pages[index]);
        for (const QString& title : titles)
            EXPECT_TRUE(page.contains(title))
                << "page " << index + 1 << ": " << title.toStdString();
        EXPECT_TRUE(
            page.contains(QStringLiteral("Страница %1 из %2").arg(index + 1).arg(pages.size())))
            << "page " << index + 1;
    }
    // With no filter the heading says «Все диски», and with no sort chosen that part is left out
    // entirely. The heading is on the first page and is not repeated on the second, unlike the
    // column titles.
    EXPECT_TRUE(collapsed(pages[0]).startsWith(QStringLiteral(
        "Каталог дисков «discs» — Все диски — 15.05.2024 — Количество дисков: 150")));
    EXPECT_FALSE(collapsed(pages[1]).contains(QStringLiteral("Каталог дисков")));

    const QString all = collapsed(text);
    for (const DiscRow& disc : discs)
        EXPECT_TRUE(all.contains(disc.nam)) << disc.nam.toStdString();
    // The blank after the line is needed because these numbers are not padded: «строка комментария
    // 1» would otherwise be found inside «строка комментария 10».
    for (const QString& line : longComment)
        EXPECT_TRUE(all.contains(line + QLatin1Char(' '))) << line.toStdString();
}
