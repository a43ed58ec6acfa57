// SPDX-License-Identifier: GPL-3.0-or-later
// Importing discs into a catalogue from CSV files and other programs' dBase
// tables: a table of sources with the catalogue they must leave behind, the
// counts and the refused rows; then the all-or-nothing rules.

#include "store/CatalogueExport.h"
#include "store/CatalogueFixture.h"
#include "store/DiscCommands.h"
#include "store/LoanHistory.h"
#include "store/engine/FaultyFileSystem.h"
#include "store/engine/FileSystem.h"
#include "store/engine/TextCodec.h"
#include "store/import/CatalogueImport.h"
#include "store/import/ImportSource.h"

#include <QProcess>
#include <QStandardPaths>
#include <QtEndian>
#include <functional>
#include <gtest/gtest.h>

// GoogleTest finds this by argument-dependent lookup, so it stands in the global namespace, where
// QString lives, and not in korvel. Line breaks are printed as \r and \n, which keeps a value on
// one line and makes a stray \r visible. The text is copied first because replace() works in
// place.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"'
         << QString(text)
                .replace(u'\r', QLatin1String("\\r"))
                .replace(u'\n', QLatin1String("\\n"))
                .toStdString()
         << '"';
}

namespace korvel {
namespace {

using namespace fixture;
using namespace import;

// A fixed day in place of the clock, so that rows expecting 01.06.2025 for a missing date hold
// whenever the tests run.
const QDate Today(2025, 6, 1);
const QByteArray Bom("\xEF\xBB\xBF");

QByteArray cp1251(const QString& text)
{
    return TextCodec::cp1251().encode(text).bytes;
}

// The catalogue with two discs of its own.
void makeCatalogue(Connection& c)
{
    exec(c, QStringLiteral("create table discs.dbf ") + schema::createColumns());
    exec(c, QStringLiteral("insert into discs.dbf (NAM, TYP, GEN, OWN, WHER, DAT) "
                           "values('Шрек', 'DVD', 'Мультфильм', 'я', 'я', '01.01.2024')"));
    // This disc is lent to «Пётр» and has a comment but no genre, the reverse of the first one.
    // Sources without owner or holder columns must leave those values alone when they update it.
    exec(c, QStringLiteral("insert into discs.dbf (NAM, TYP, OWN, WHER, DAT, COMM) "
                           "values('Кино', 'CD', 'я', 'Пётр', '01.01.2024', 'старый')"));
}

// The settings of a titled source whose known discs are updated, owned by «я».
ImportSettings updatingAsMe(const ImportSource& source)
{
    ImportSettings settings;
    settings.mapping = guessMapping(source.columns(), true);
    settings.duplicates = DuplicateChoice::Update;
    settings.owner = QStringLiteral("я");
    settings.today = Today;
    return settings;
}

// A dBase III table written byte by byte: for tables python3-dbf does not
// write (UTF-8 text with no word of it, a column named twice).
QByteArray dbase3(const std::vector<std::pair<QByteArray, int>>& fields,
                  const std::vector<std::vector<QByteArray>>& rows)
{
    // A fixed part of 32 bytes, 32 for each field and one closing byte: one field gives 65, three
    // give 129.
    const int headerLength = 32 + 32 * int(fields.size()) + 1;
    // Starts at 1 for the deletion flag in front of the fields, so widths of 30, 20 and 20 give
    // 71.
    int recordLength = 1;
    for (const auto& f : fields)
        recordLength += f.second;
    // Bytes not set below stay zero, so the header names no encoding for the text.
    QByteArray bytes(32, '\0');
    bytes[0] = 0x03;
    // The date of the last change as years since 1900, month and day: 1 January 2024.
    bytes[1] = 124;
    bytes[2] = 1;
    bytes[3] = 1;
    // The format stores its numbers with the low byte first, so they are converted and do not
    // depend on the machine. The row count sits at offset 4, the header length at 8 and the record
    // length at 10.
    qToLittleEndian<quint32>(quint32(rows.size()), bytes.data() + 4);
    qToLittleEndian<quint16>(quint16(headerLength), bytes.data() + 8);
    qToLittleEndian<quint16>(quint16(recordLength), bytes.data() + 10);
    for (const auto& [name, length] : fields) {
        QByteArray d(32, '\0');
        // Swaps as many bytes as the name has, so the descriptor stays 32 long. A name may have at
        // most 10 bytes, or it would run into the type at offset 11 or lose its closing zero.
        d.replace(0, name.size(), name);
        d[11] = 'C';
        // The width has a single byte, so a field can be at most 255 wide.
        d[16] = char(length);
        bytes += d;
    }
    // Closes the field list; this is the extra byte counted in headerLength.
    bytes += '\x0D';
    for (const auto& row : rows) {
        // A blank flag marks a record that is not deleted.
        bytes += ' ';
        // A row must have a value for each field. Values are padded or cut to the exact width in
        // bytes, not letters, so a long UTF-8 value could be cut inside a letter.
        for (size_t f = 0; f < fields.size(); ++f)
            bytes += row[f].leftJustified(fields[f].second, ' ', true);
    }
    // The end-of-file mark, which belongs to no record. The broken-table cases count their offsets
    // back from the end and have to allow for it.
    bytes += '\x1A';
    return bytes;
}

QString python3()
{
    // Debian's own, where python3-dbf is installed, ahead of any other on the path.
    if (QFileInfo::exists(QStringLiteral("/usr/bin/python3")))
        return QStringLiteral("/usr/bin/python3");
    // Empty when no interpreter is found; the tool then fails to start and madeTables() returns an
    // empty string.
    return QStandardPaths::findExecutable(QStringLiteral("python3"));
}

// The tables of tools/make_import_tables.py, made once.
QString madeTables()
{
    // Static, so the folder lasts until the program ends and later cases can copy from it. It must
    // come before made, whose initialiser writes into it.
    static QTemporaryDir dir;
    static const bool made = [] {
        QProcess tool;
        tool.start(python3(),
                   {QStringLiteral("-W"), QStringLiteral("ignore"),
                    QStringLiteral(KORVEL_SOURCE_DIR "/tools/make_import_tables.py"), dir.path()});
        // False when the tool cannot start, takes over a minute or reports an error. The result is
        // kept for the whole run, so a failure is not tried again.
        return tool.waitForFinished(60000) && tool.exitCode() == 0;
    }();
    return made ? dir.path() + QLatin1Char('/') : QString();
}

struct SourceFile
{
    // Also the name under which the file is looked up among the made tables when bytes is empty.
    QString name;
    QByteArray bytes; // empty: copied from the tables python3-dbf made
};

struct Case
{
    const char* name;
    // A function, so the files are built when the case runs and not while the list is put
    // together.
    std::function<std::vector<SourceFile>()> files; // the first is the source
    DuplicateChoice duplicates = DuplicateChoice::Skip;
    // Called last, after the guessed mapping and the common settings, so it can override any of
    // them. Null when the case needs no change.
    std::function<void(ImportSettings&)> adjust = nullptr;
    QStringList rows;    // the catalogue after, as readTable gives its rows
    QString summaryText; // summary()
    QString refused;     // refusedList()
};

// The values stand in the order NAM, TYP, GEN, OWN, WHER, DAT, DAT2, COMM, divided by bars. An
// empty place is an empty value, so the two bars at the end here mean no return date and no
// comment.
const QString Before1 = QStringLiteral("Шрек|DVD|Мультфильм|я|я|01.01.2024||");
const QString Before2 = QStringLiteral("Кино|CD||я|Пётр|01.01.2024||старый");

std::vector<Case> cases()
{
    std::vector<Case> list;
    list.push_back(
        {"Korvel's own export comes back as the same discs",
         [] {
             // The rows pass through the real export, so a change to its format shows up here. The
             // "#" column has no place in the catalogue and is dropped. Values starting with "=",
             // "-" or "@", which a spreadsheet could take for formulas, must come back unchanged,
             // while the "\r\n" inside the comment comes back as "\n".
             TextTable table;
             table.titles = QStringList{"#",           "Название CD",   "Тип",
                                        "Жанр",        "Владелец",      "У кого диск",
                                        "Дата записи", "Дата возврата", "Комментарий"};
             table.rows << QStringList{"1",
                                       "=1+1 формула",
                                       "CD",
                                       "-рок",
                                       "я",
                                       "Пётр",
                                       "02.03.2024",
                                       "04.05.2024",
                                       "строка\r\n\"вторая\", с запятой"}
                        << QStringList{"2", "@ Дом", " с пробелом ", "", "я", "я", "05.03.2024",
                                       "",  ""};
             return std::vector<SourceFile>{{"export.csv", catalogue_export::csv(table)}};
         },
         DuplicateChoice::Skip,
         nullptr,
         {Before1, Before2,
          "=1+1 формула|CD|-рок|я|Пётр|02.03.2024|04.05.2024|строка\n\"вторая\", с запятой",
          // A column's trailing blanks are its padding, in the catalogue as here.
          "@ Дом| с пробелом||я|я|05.03.2024||"},
         "Добавлено дисков: 2. Обновлено: 0. Пропущено: 0. Не принято: 0.",
         ""});
    list.push_back(
        {"a spreadsheet's semicolons in cp1251 with the grid's titles, owner and holder filled in",
         [] {
             // The empty owner and holder of the first row become «Гость», the owner in the
             // settings. "1.2.24" is read day first as 01.02.2024, and the quoted semicolon in the
             // second title does not divide columns.
             return std::vector<SourceFile>{
                 {"calc.csv",
                  cp1251(QStringLiteral("Название CD;Тип;Жанр;Владелец;У кого диск;"
                                        "Дата записи\r\n"
                                        "Ёлка;CD;Поп;;;1.2.24\r\n"
                                        "\"Снег; дождь\";DVD;;Маша;Оля;2024-02-03\r\n"))}};
         },
         DuplicateChoice::Skip,
         nullptr,
         {Before1, Before2, "Ёлка|CD|Поп|Гость|Гость|01.02.2024||",
          "Снег; дождь|DVD||Маша|Оля|03.02.2024||"},
         "Добавлено дисков: 2. Обновлено: 0. Пропущено: 0. Не принято: 0.",
         ""});
    list.push_back(
        {"a TSV with English titles, LF line ends and today for a missing date",
         [] {
             // "Lent to" lands in the holder and "Due" in the return date. There is no owner
             // column, so the owner comes from the settings.
             return std::vector<SourceFile>{
                 {"list.tsv", QStringLiteral("Title\tGenre\tNotes\tLent to\tDue\n"
                                             "Abbey Road\tRock\tremastered\tAnna\t"
                                             "31/12/2025\n")
                                  .toUtf8()}};
         },
         DuplicateChoice::Skip,
         nullptr,
         {Before1, Before2, "Abbey Road||Rock|Гость|Anna|01.06.2025|31.12.2025|remastered"},
         "Добавлено дисков: 1. Обновлено: 0. Пропущено: 0. Не принято: 0.",
         ""});
    list.push_back(
        {"a dBase III table with its memo file, as python3-dbf writes it in cp866",
         [] {
             // The empty bytes ask for the made tables. The memo is listed too because it has to
             // lie beside the table under the same base name.
             return std::vector<SourceFile>{{"old3.dbf", {}}, {"old3.dbt", {}}};
         },
         DuplicateChoice::Skip,
         nullptr,
         {Before1, Before2,
          "Кино - Группа крови||Рок|Гость|Гость|14.03.2021||Первая строка\nвторая строка",
          "Аквариум|||Гость|Гость|01.06.2025||"},
         "Добавлено дисков: 2. Обновлено: 0. Пропущено: 0. Не принято: 0.",
         ""});
    list.push_back({"a FoxPro table with its .fpt memo file in cp1251, a duplicate updated",
                    [] {
                        // The title's column is set by hand to the first one, whatever
                        // guessMapping chose for it.
                        return std::vector<SourceFile>{{"fox.dbf", {}}, {"fox.fpt", {}}};
                    },
                    DuplicateChoice::Update,
                    [](ImportSettings& s) { s.mapping[schema::Field::Nam] = 0; },
                    {"Шрек|DVD|Мультфильм|Пётр|я|01.01.2024|31.01.2025|Мультфильм", Before2,
                     "Матрица|DVD||Гость|Гость|01.06.2025||"},
                    "Добавлено дисков: 1. Обновлено: 1. Пропущено: 0. Не принято: 0.",
                    ""});
    list.push_back(
        {"UTF-8 text in a table whose header does not say so; a column named twice read by place",
         [] {
             // Two columns share the name NOTE. The comment must be "a", from the first, and not
             // "б", so the columns cannot be told apart by name alone.
             return std::vector<SourceFile>{
                 {"gis.dbf", dbase3({{"NAME", 30}, {"NOTE", 20}, {"NOTE", 20}},
                                    {{QStringLiteral("Щелкунчик").toUtf8(), "a",
                                      QStringLiteral("б").toUtf8()}})}};
         },
         DuplicateChoice::Skip,
         nullptr,
         {Before1, Before2, "Щелкунчик|||Гость|Гость|01.06.2025||a"},
         "Добавлено дисков: 1. Обновлено: 0. Пропущено: 0. Не принято: 0.",
         ""});
    // Shared by the three cases below, which differ only in the choice made for known discs.
    // «Шрек» is dated earlier than in the catalogue and «Кино» later, twice over. «Новый» is
    // unknown, appears twice and has no date. "Кино  " with trailing blanks must still match
    // «Кино».
    auto duplicates = [] {
        return std::vector<SourceFile>{
            {"dup.csv", QStringLiteral("NAM,TYP,DAT,COMM\n"
                                       "Шрек,BluRay,01.01.2023,старее\n"
                                       "Кино,MP3,02.02.2024,новее\n"
                                       "Кино  ,FLAC,03.02.2024,ещё новее\n"
                                       "Новый,CD,,\n"
                                       "Новый,DVD,,\n")
                            .toUtf8()}};
    };
    // The four skipped rows are «Шрек», both of «Кино» and the second «Новый», which repeats a
    // disc added by this same import.
    list.push_back({"duplicates skipped, repeats inside the source too",
                    duplicates,
                    DuplicateChoice::Skip,
                    nullptr,
                    {Before1, Before2, "Новый|CD||Гость|Гость|01.06.2025||"},
                    "Добавлено дисков: 1. Обновлено: 0. Пропущено: 4. Не принято: 0.",
                    ""});
    // The second «Новый» counts as an update of the disc the first one added, which makes four
    // updates and leaves DVD as its type. Genre, owner and holder have no column in the source and
    // keep their old values.
    list.push_back(
        {"duplicates updated",
         duplicates,
         DuplicateChoice::Update,
         nullptr,
         {"Шрек|BluRay|Мультфильм|я|я|01.01.2023||старее",
          "Кино|FLAC||я|Пётр|03.02.2024||ещё новее", "Новый|DVD||Гость|Гость|01.06.2025||"},
         "Добавлено дисков: 1. Обновлено: 4. Пропущено: 0. Не принято: 0.",
         ""});
    // «Шрек» of 2023 is older than the catalogue's and is skipped. «Кино» is updated on 02.02.2024
    // and again on 03.02.2024. Both rows of «Новый» fall on today's date, so the second is not
    // later and CD stays.
    list.push_back(
        {"duplicates updated only where the imported disc changed later",
         duplicates,
         DuplicateChoice::UpdateNewer,
         nullptr,
         {Before1, "Кино|FLAC||я|Пётр|03.02.2024||ещё новее", "Новый|CD||Гость|Гость|01.06.2025||"},
         "Добавлено дисков: 1. Обновлено: 2. Пропущено: 2. Не принято: 0.",
         ""});
    list.push_back({"rows that cannot be stored are listed with their line and a reason",
                    [] {
                        return std::vector<SourceFile>{
                            {"bad.csv", QStringLiteral("Название CD,Дата записи,Жанр\n"
                                                       "Café,01.01.2024,\n"
                                                       ",01.01.2024,\n"
                                                       "Хороший,31.02.2024,\n"
                                                       "\"Много\nстрок\",,%1\n"
                                                       "Годный,,\n")
                                            .arg(QString(101, u'ж'))
                                            .toUtf8()}};
                    },
                    DuplicateChoice::Skip,
                    nullptr,
                    {Before1, Before2, "Годный|||Гость|Гость|01.06.2025||"},
                    "Добавлено дисков: 1. Обновлено: 0. Пропущено: 0. Не принято: 4.",
                    "Строка 2: знак «é» в поле «Название CD» не может храниться в этом каталоге\n"
                    "Строка 3: нет названия диска\n"
                    "Строка 4: «31.02.2024» в поле «Дата записи» не дата\n"
                    "Строка 5: в поле «Жанр» больше 100 знаков\n"});
    return list;
}

// Lets GoogleTest show a case by its name; without it the parameter would be printed as raw bytes.
void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

// Holds no state of its own: a run makes its own catalogue and source folders, so the cases do not
// depend on their order.
class CatalogueImport : public ::testing::TestWithParam<Case>
{
};

TEST_P(CatalogueImport, LeavesTheCatalogueAsExpected)
{
    const Case& c = GetParam();
    QTemporaryDir dir;
    Connection connection;
    connectTo(connection, folderOf(dir));
    makeCatalogue(connection);
    QTemporaryDir sourceDir;
    const std::vector<SourceFile> files = c.files();
    // All the files are written before the source is opened, so a memo is already beside its
    // table.
    for (const SourceFile& file : files) {
        QByteArray bytes = file.bytes;
        if (bytes.isEmpty()) {
            // When the tables could not be made the case fails and is not skipped, so python3-dbf
            // is required to run these tests.
            ASSERT_FALSE(madeTables().isEmpty()) << "python3-dbf did not write the tables";
            bytes = bytesOf(madeTables() + file.name);
        }
        writeBytes(folderOf(sourceDir) + file.name, bytes);
    }
    // The source is the first file in the list; a memo file has to follow its table.
    const auto source = openImportSource(folderOf(sourceDir) + files.front().name);
    ImportSettings settings;
    settings.mapping = guessMapping(source->columns(), source->firstRowTitles());
    settings.duplicates = c.duplicates;
    settings.owner = QStringLiteral("Гость");
    settings.today = Today;
    if (c.adjust)
        c.adjust(settings);
    Query query(connection);
    // The catalogue's discs are read up front, and planImport gets these and no query. Writing to
    // the catalogue is left to applyImport.
    const CatalogueDiscs discs = CatalogueDiscs::read(query, Discs);
    const auto plan = planImport(discs, *source, settings);
    ASSERT_TRUE(plan.has_value());
    applyImport(query, Discs, *plan);
    QStringList rows = readTable(connection, Discs);
    // The first row holds the column titles, which the expected rows leave out.
    rows.removeFirst();
    EXPECT_EQ(rows, c.rows);
    EXPECT_EQ(summary(*plan), c.summaryText);
    EXPECT_EQ(refusedList(*plan), c.refused);
}

INSTANTIATE_TEST_SUITE_P(Sources, CatalogueImport, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             std::string name;
                             // GoogleTest accepts letters, digits and underscores in these names,
                             // so "Korvel's own" becomes "Korvel_s_own". Names of cases must still
                             // differ after this. The cast matters because isalnum is undefined
                             // for a negative char.
                             for (const char ch : std::string(info.param.name))
                                 name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             return name;
                         });

// Broken input: a Russian message naming the line or record, and no source
// opened to read rows from.
TEST(ImportBrokenInput, EachIsRefusedWithItsLineOrRecord)
{
    struct Broken
    {
        const char* name;
        QString file;
        QByteArray bytes;
        QString says; // a part of the message
    };
    QByteArray longLine = "NAM\n" + QByteArray(10 << 20, 'x') + "\n";
    // 88 bytes: a header of 65, two records of 11 and the end mark. The second record starts at
    // offset 76, so dropping 6 bytes leaves 6 of its 11, and size() - 12 is the place of its
    // deletion flag.
    const QByteArray good = dbase3({{"NAM", 10}}, {{"a"}, {"b"}});
    const Broken broken[] = {
        {"a quote never closed", "q.csv", "NAM,TYP\na,b\n\"c,d\ne,f\n",
         "кавычка, открытая в строке 3, не закрыта до конца файла"},
        {"a NUL byte", "n.csv", QByteArray("NAM\nab\0c\n", 9), "в строке 2 нулевой байт"},
        {"a line of 10 MB", "l.csv", longLine, "запись длиннее мегабайта (строка 2)"},
        {"not text", "p.csv", QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16), "не текстовый"},
        {"a table cut short", "cut.dbf", good.left(good.size() - 6), "(запись 2)"},
        {"a table that is no table", "x.dbf", "just some words", "это не таблица dBase"},
        {"a record without its deletion flag", "f.dbf",
         QByteArray(good).replace(good.size() - 12, 1, "#"), "пометки удаления (запись 2)"},
    };
    for (const Broken& b : broken) {
        SCOPED_TRACE(b.name);
        QTemporaryDir dir;
        writeBytes(folderOf(dir) + b.file, b.bytes);
        std::optional<StoreError> error;
        try {
            const auto source = openImportSource(folderOf(dir) + b.file);
            SourceRow row;
            // Reads to the end, because a fault may show only when its record is reached. An error
            // from opening and one from reading count alike.
            while (source->next(row)) {
            }
        } catch (const StoreError& e) {
            error = e;
        }
        // Without an error there is no message to look into, so the test stops here.
        ASSERT_TRUE(error.has_value());
        EXPECT_TRUE(error->text().contains(b.says)) << error->text().toStdString();
        EXPECT_TRUE(error->text().contains(b.file)) << error->text().toStdString();
    }
}

TEST(ImportBrokenInput, MixedLineEndsStillSeparateRecords)
{
    QTemporaryDir dir;
    // Three kinds of line end in one file: "\r\n", "\n" and a lone "\r".
    writeBytes(folderOf(dir) + QStringLiteral("m.csv"), "NAM;TYP\r\na;1\nb;2\rc;3\r\n");
    const auto source = openImportSource(folderOf(dir) + QStringLiteral("m.csv"));
    QStringList rows;
    SourceRow row;
    while (source->next(row))
        rows << QString::number(row.number) + QLatin1Char(':') + row.values.join(u'|');
    // Row numbers are lines of the file, so the first row after the titles is 2. A "\r\n" pair
    // counted as two ends would shift them.
    EXPECT_EQ(rows, (QStringList{"2:a|1", "3:b|2", "4:c|3"}));
}

TEST(ImportBrokenInput, TheCatalogueItselfIsNoSource)
{
    QTemporaryDir dir;
    Connection connection;
    connectTo(connection, folderOf(dir));
    makeCatalogue(connection);
    // The memo is refused as well as the table, since it is part of the open catalogue.
    for (const QString& name : {Discs, DiscsMemo}) {
        std::optional<StoreError> error;
        try {
            refuseCatalogueAsSource(folderOf(dir) + name, folderOf(dir) + Discs);
        } catch (const StoreError& e) {
            error = e;
        }
        ASSERT_TRUE(error.has_value()) << name.toStdString();
        EXPECT_TRUE(error->text().contains(QStringLiteral("сам открытый каталог")));
    }
}

// A write that fails part way (the disk full at the insert after two
// updates) leaves every disc as it was.
TEST(ImportAllOrNothing, AFailureAtAnyWriteLeavesTheCatalogueAsItWas)
{
    QTemporaryDir dir;
    {
        // The block closes this connection before others open the same files.
        Connection connection;
        connectTo(connection, folderOf(dir));
        makeCatalogue(connection);
    }
    const QStringList before = [&] {
        Connection connection;
        connectTo(connection, folderOf(dir));
        return readTable(connection, Discs);
    }();
    QTemporaryDir sourceDir;
    writeBytes(folderOf(sourceDir) + QStringLiteral("s.csv"),
               QStringLiteral("NAM,TYP,COMM\nШрек,BD,новый\nКино,LP,\nДругой,CD,текст\n").toUtf8());
    bool failedSomewhere = false;
    // The failure moves one operation further with each round until the import gets through, so
    // the points of failure are tried in turn. The rounds share one catalogue, so a round relies
    // on the one before having left it unchanged. The limit of 40 only keeps the loop from running
    // on.
    for (int failAt = 1; failAt < 40; ++failAt) {
        SCOPED_TRACE(failAt);
        auto faulty = std::make_shared<FaultyFileSystem>(std::make_shared<RealFileSystem>());
        Connection connection(faulty);
        connectTo(connection, folderOf(dir));
        const auto source = openImportSource(folderOf(sourceDir) + QStringLiteral("s.csv"));
        const ImportSettings settings = updatingAsMe(*source);
        Query query(connection);
        const auto plan = planImport(CatalogueDiscs::read(query, Discs), *source, settings);
        // The count restarts after planning, so that failAt refers to the operations of
        // applyImport and not to those that opened and read the catalogue.
        faulty->resetCount();
        faulty->failAt(failAt);
        try {
            applyImport(query, Discs, *plan);
        } catch (const StoreError&) {
            failedSomewhere = true;
            // Switches the failures off before the result is examined.
            faulty->failAt(0);
            // A new connection on the plain file system shows what is really in the files, not
            // what the failed connection may still hold.
            Connection fresh;
            connectTo(fresh, folderOf(dir));
            EXPECT_EQ(readTable(fresh, Discs), before);
            continue;
        }
        faulty->failAt(0);
        break; // the whole import went through
    }
    // Guards the test itself: if no failure had ever been raised, the loop would end in its first
    // round having compared nothing.
    EXPECT_TRUE(failedSomewhere);
}

// The import is one step back: taking it back deletes the discs it added and
// gives the updated ones their values again.
TEST(ImportUndo, OneStepTakesTheWholeImportBack)
{
    QTemporaryDir dir;
    Connection connection;
    connectTo(connection, folderOf(dir));
    makeCatalogue(connection);
    const QStringList before = readTable(connection, Discs);
    writeBytes(folderOf(dir) + QStringLiteral("s.csv"),
               QStringLiteral("NAM,TYP,COMM\nКино,LP,\nНовый,CD,текст\nЕщё,DVD,\n").toUtf8());
    const auto source = openImportSource(folderOf(dir) + QStringLiteral("s.csv"));
    const ImportSettings settings = updatingAsMe(*source);
    Query query(connection);
    const auto plan = planImport(CatalogueDiscs::read(query, Discs), *source, settings);
    undo::UndoHistory history;
    // The import hands back a single step that covers one updated disc and two added ones, so one
    // call of undoLast must reverse them all.
    history.push(applyImportAsStep(query, Discs, *plan, QStringLiteral("s.csv")));
    // If the import had changed nothing, the comparison after the undo would pass without proving
    // anything.
    ASSERT_NE(readTable(connection, Discs), before);
    EXPECT_EQ(history.nextWhat(), QStringLiteral("импорт из файла «s.csv»"));
    history.undoLast(query);
    EXPECT_EQ(readTable(connection, Discs), before);
}

// Each form of a date a source may hold, and what becomes of it: a day, no
// day that exists (the row is refused), or no date at all.
TEST(ImportDates, EachFormIsReadAndANonDayIsRefused)
{
    const QDate today(2025, 6, 1);
    const struct
    {
        const char* text;
        // Three outcomes: a valid day; an invalid QDate, for text that is no date and gets the row
        // refused; and nullopt, for empty or blank text, which is a missing date and no error.
        std::optional<QDate> date; // an invalid QDate: not a date
    } cases[] = {
        {"04.05.2024", QDate(2024, 5, 4)},
        {" 04.05.2024 ", QDate(2024, 5, 4)},
        {"4.5.24", QDate(2024, 5, 4)},
        {"4.5.99", QDate(1999, 5, 4)},
        {"2024-05-04", QDate(2024, 5, 4)},
        {"04/05/2024", QDate(2024, 5, 4)},
        {"20240504", QDate(2024, 5, 4)},
        {"2024-05-04 12:30", QDate(2024, 5, 4)},
        {"04.05.2024 12:30:15", QDate(2024, 5, 4)},
        {"31.02.2024", QDate()},
        {"00.05.2024", QDate()},
        {"04.13.2024", QDate()},
        {"04.05.2024x", QDate()},
        {"04,05,2024", QDate()},
        {"завтра", QDate()},
        {"", std::nullopt},
        {"   ", std::nullopt},
    };
    for (const auto& c : cases) {
        const std::optional<QDate> read = importedDate(QString::fromUtf8(c.text), today);
        // Separates "no date given" from "not a date" first. The values are compared only if both
        // sides have one, and two invalid dates count as equal.
        EXPECT_EQ(read.has_value(), c.date.has_value()) << c.text;
        if (read && c.date) {
            EXPECT_EQ(*read, *c.date) << c.text;
        }
    }
}

// The import writes discs, not loans: the history of the lent disc it
// updates, and of the one it adds lent, stays as it was, through the import
// and through its undo.
TEST(ImportUndo, TheLoanHistoryIsLeftAlone)
{
    QTemporaryDir dir;
    Connection connection;
    connectTo(connection, folderOf(dir));
    makeCatalogue(connection);
    Query query(connection);
    // Lending the disc writes the first entry of the loan history, so there is a file for the
    // import to leave alone.
    ASSERT_FALSE(records::give(query, Discs, QStringLiteral("Шрек"), QStringLiteral("Вера"),
                               QDate(2025, 5, 1), QDate(2025, 5, 20))
                     .failure);
    const QString history = folderOf(dir) + loans::historyTableFor(Discs);
    const QByteArray before = bytesOf(history);
    // Were the history missing or empty, comparing it with itself later would prove nothing.
    ASSERT_FALSE(before.isEmpty());
    // The rows would all count as loan events if made by hand: «Шрек» passes to another holder,
    // «Кино» returns to «я», and a new disc arrives already lent.
    writeBytes(folderOf(dir) + QStringLiteral("s.csv"),
               QStringLiteral("NAM,WHER,DAT2\nШрек,Борис,01.07.2025\nКино,я,\nНовый,Вера,"
                              "02.07.2025\n")
                   .toUtf8());
    const auto source = openImportSource(folderOf(dir) + QStringLiteral("s.csv"));
    const ImportSettings settings = updatingAsMe(*source);
    const auto plan = planImport(CatalogueDiscs::read(query, Discs), *source, settings);
    // Makes sure all three rows reached the plan, so that none was refused or skipped before the
    // history is checked.
    ASSERT_EQ(plan->updates.size(), 2u);
    ASSERT_EQ(plan->additions.size(), 1u);
    undo::UndoHistory steps;
    steps.push(applyImportAsStep(query, Discs, *plan, QStringLiteral("s.csv")));
    // The holder in the catalogue did change, so the unchanged history below is not the result of
    // an import that did nothing.
    ASSERT_EQ(loans::lendingOf(query, Discs, QStringLiteral("Шрек"))->holder,
              QStringLiteral("Борис"));
    EXPECT_EQ(bytesOf(history), before);
    steps.undoLast(query);
    // The undo gives the disc back to its earlier holder, again without an entry in the history.
    ASSERT_EQ(loans::lendingOf(query, Discs, QStringLiteral("Шрек"))->holder,
              QStringLiteral("Вера"));
    EXPECT_EQ(bytesOf(history), before);
}

} // namespace
} // namespace korvel
