// SPDX-License-Identifier: GPL-3.0-or-later
// Ordering under every locale a user may run Korvel in: the locale's
// collation with letter case second, also when the locale is plain C.

#include "store/engine/Collation.h"
#include "store/engine/Connection.h"
#include "store/engine/MemoryFileSystem.h"
#include "store/engine/Query.h"
#include "store/engine/TextCodec.h"

#include <QCollator>

#include <QLocale>
#include <algorithm>
#include <gtest/gtest.h>
#include <random>

namespace korvel {
namespace {

class CollationTest : public ::testing::TestWithParam<QLocale::Language>
{
protected:
    void SetUp() override
    {
        saved_ = QLocale();
        QLocale::setDefault(QLocale(GetParam()));
        files_->addFolder(QStringLiteral("/db/"));
        connection_.setConnectionText(Connection::connectionTextFor(QStringLiteral("/db/")));
        run(QStringLiteral("create table d.dbf (NAM char(100), GEN char(100))"));
        for (const char* title : {"Мир", "мастер", "мир", "Мастер", "Ёлка", "ель"})
            run(QStringLiteral("insert into d.dbf (nam, gen) values('%1', '%1')")
                    .arg(QString::fromUtf8(title)));
    }
    void TearDown() override { QLocale::setDefault(saved_); }

    void run(const QString& statement)
    {
        Query query(connection_);
        query.addLine(statement);
        query.execute();
    }

    QStringList column(const QStringList& lines, const QString& name)
    {
        Query query(connection_);
        for (const QString& line : lines)
            query.addLine(line);
        query.open();
        QStringList values;
        for (query.first(); !query.eof(); query.next())
            values << query.field(name);
        return values;
    }

    QLocale saved_;
    std::shared_ptr<MemoryFileSystem> files_ = std::make_shared<MemoryFileSystem>();
    Connection connection_{files_};
};

TEST_P(CollationTest, OrderByPutsLetterCaseSecond)
{
    const QStringList sorted =
        column({QStringLiteral("select * from d.dbf"), QStringLiteral("order by nam")},
               QStringLiteral("nam"));
    // A small and a capital of the same word stand together; ё sorts with е.
    EXPECT_EQ(sorted, QStringList({QStringLiteral("Ёлка"), QStringLiteral("ель"),
                                   QStringLiteral("мастер"), QStringLiteral("Мастер"),
                                   QStringLiteral("мир"), QStringLiteral("Мир")}));
}

TEST_P(CollationTest, DistinctFollowsTheSameOrder)
{
    const QStringList distinct =
        column({QStringLiteral("select distinct gen from d.dbf")}, QStringLiteral("gen"));
    EXPECT_EQ(distinct.indexOf(QStringLiteral("мастер")) + 1,
              distinct.indexOf(QStringLiteral("Мастер")));
}

// Titles as a household writes them: repeated, with punctuation of every
// kind, Latin and Cyrillic, ё and е, letter case apart.
const char* const HouseholdTitles[] = {
    "Звёздные войны: Эпизод 1",
    "Звёздные войны - Эпизод 1",
    "Звездные войны (1977)",
    "звёздные войны",
    "\"Брат\" 2",
    "«Брат» 2",
    "Брат 2",
    "Брат-2",
    "Брат, 2",
    "Disc #3",
    "Disc 3",
    "Disc #10",
    "Wow!",
    "Wow",
    "wow!",
    "O'Hara",
    "OHara",
    "Ёжик в тумане",
    "Ежик в тумане",
    "ёжик в тумане!",
    "(без названия)",
    "Мастер: часть 2",
    "Мастер. Часть 2",
    "Мастер/2",
    "Мастер_2",
    "Rock & Roll",
    "Rock and Roll",
    "Best of: Rock",
    "Best of - Rock",
    "Best of (CD1)",
    "Best of (CD2)",
    "A-ha",
    "Aha",
    "a-ha",
    "",
    "Сказки!",
    "Сказки?",
    "Сказки;",
    "Сказки...",
};

// The rows as the collator orders them: by the key of each title, equal keys
// in file order.
QStringList byCollator(const QStringList& titles)
{
    const QCollator collator = catalogueCollator();
    QStringList sorted = titles;
    std::stable_sort(sorted.begin(), sorted.end(), [&](const QString& a, const QString& b) {
        return collator.sortKey(a).compare(collator.sortKey(b)) < 0;
    });
    return sorted;
}

TEST_P(CollationTest, HouseholdTitlesOrderAsTheCollatorOrdersThem)
{
    run(QStringLiteral("create table h.dbf (NAM char(100), GEN char(100))"));
    std::mt19937 random(11);
    const int kinds = int(std::size(HouseholdTitles));
    QStringList titles, rows; // each row's title, and its title with its number
    for (int i = 0; i < 400; ++i) {
        const QString title = QString::fromUtf8(HouseholdTitles[random() % kinds]);
        run(QStringLiteral("insert into h.dbf (nam, gen) values('%1', '%2')")
                .arg(QString(title).replace(u'\'', QStringLiteral("''")))
                .arg(i));
        titles << title;
    }
    // Some rows deleted, as in a catalogue in use.
    run(QStringLiteral("delete from h.dbf where gen='7'"));
    run(QStringLiteral("delete from h.dbf where gen='250'"));
    QStringList live;
    for (int i = 0; i < titles.size(); ++i) {
        if (i != 7 && i != 250)
            live << titles[i] + u'|' + QString::number(i);
    }
    const auto withNumbers = [&] {
        Query query(connection_);
        query.addLine(QStringLiteral("select * from h.dbf"));
        query.addLine(QStringLiteral("order by nam"));
        query.open();
        QStringList got;
        for (query.first(); !query.eof(); query.next())
            got << query.field(QStringLiteral("nam")) + u'|' + query.field(QStringLiteral("gen"));
        return got;
    };
    // The collator alone orders titles; equal ones stay in file order.
    const auto expected = [&] {
        QStringList keyed = live;
        const QCollator collator = catalogueCollator();
        std::stable_sort(keyed.begin(), keyed.end(), [&](const QString& a, const QString& b) {
            return collator.sortKey(a.section(u'|', 0, 0))
                       .compare(collator.sortKey(b.section(u'|', 0, 0))) < 0;
        });
        return keyed;
    };
    EXPECT_EQ(withNumbers(), expected());
    // The same again from the kept order, and after a title changed.
    EXPECT_EQ(withNumbers(), expected());
    run(QStringLiteral("update h.dbf set nam='Aaa: новый' where gen='3'"));
    for (QString& row : live) {
        if (row.section(u'|', 1) == QLatin1String("3"))
            row = QStringLiteral("Aaa: новый|3");
    }
    EXPECT_EQ(withNumbers(), expected());

    // Distinct: each exact value once, in the collator's order.
    QStringList values;
    for (const QString& row : live) {
        if (!values.contains(row.section(u'|', 0, 0)))
            values << row.section(u'|', 0, 0);
    }
    EXPECT_EQ(column({QStringLiteral("select distinct nam from h.dbf")}, QStringLiteral("nam")),
              byCollator(values));
}

// A value padded with NULs by another program is the same value as one padded
// with blanks: distinct lists it once, order by keeps both in file order.
TEST_P(CollationTest, PaddingOfEitherKindIsOneValue)
{
    run(QStringLiteral("create table p.dbf (NAM char(100), GEN char(100))"));
    for (const char* row : {"Брат|1", "Aha|2", "Брат|3", "Aha|4"}) {
        const QStringList parts = QString::fromUtf8(row).split(u'|');
        run(QStringLiteral("insert into p.dbf (nam, gen) values('%1', '%2')")
                .arg(parts[0], parts[1]));
    }
    // Record 3's title padded with NULs instead of blanks.
    const QByteArray header = files_->read(QStringLiteral("/db/p.dbf"), 0, 12);
    const int headerLength = uchar(header[8]) | (uchar(header[9]) << 8);
    const int recordLength = uchar(header[10]) | (uchar(header[11]) << 8);
    const QByteArray brat = TextCodec::cp1251().encode(QStringLiteral("Брат")).bytes;
    files_->write(QStringLiteral("/db/p.dbf"), headerLength + 2 * recordLength + 1 + brat.size(),
                  QByteArray(100 - brat.size(), '\0'));
    Connection fresh(files_);
    fresh.setConnectionText(Connection::connectionTextFor(QStringLiteral("/db/")));
    const auto read = [&](const QString& statement, const QString& name) {
        Query query(fresh);
        query.addLine(statement);
        query.open();
        QStringList got;
        for (query.first(); !query.eof(); query.next())
            got << query.field(name);
        return got;
    };
    EXPECT_EQ(read(QStringLiteral("select distinct nam from p.dbf"), QStringLiteral("nam")),
              byCollator({QStringLiteral("Брат"), QStringLiteral("Aha")}));
    const QStringList order =
        read(QStringLiteral("select * from p.dbf order by nam"), QStringLiteral("gen"));
    const bool latinFirst =
        catalogueCollator().compare(QStringLiteral("Aha"), QStringLiteral("Брат")) < 0;
    EXPECT_EQ(order,
              latinFirst ? QStringList({"2", "4", "1", "3"}) : QStringList({"1", "3", "2", "4"}));
}

// The places the collator itself gives: values sorted by their collation keys,
// equal keys sharing a place.
std::vector<std::uint32_t> placesByCollator(const TextCodec& codec,
                                            const std::vector<QByteArray>& values)
{
    const QCollator collator = catalogueCollator();
    std::vector<QCollatorSortKey> keys;
    for (const QByteArray& v : values)
        keys.push_back(collator.sortKey(codec.decode(v.constData(), v.size())));
    std::vector<std::uint32_t> order(values.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = std::uint32_t(i);
    std::stable_sort(order.begin(), order.end(),
                     [&](auto a, auto b) { return keys[a].compare(keys[b]) < 0; });
    std::vector<std::uint32_t> places(values.size());
    std::uint32_t current = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        if (i > 0 && keys[order[i - 1]].compare(keys[order[i]]) != 0)
            ++current;
        places[order[i]] = current;
    }
    return places;
}

QByteArray encoded(const TextCodec& codec, const QString& text)
{
    const TextCodec::Encoded e = codec.encode(text);
    return e.badAt < 0 ? e.bytes : QByteArray();
}

// Titles that meet at every kind of character: both cases, ё and е, Latin,
// digits and numbers, blanks, punctuation, letters of other languages, and any
// byte of the code page at all; many share long beginnings, so comparisons
// reach deep into them.
std::vector<QByteArray> titlesFor(const TextCodec& codec)
{
    std::vector<QByteArray> titles;
    const char* picked[] = {
        "",
        " ",
        "а",
        "А",
        "б",
        "е",
        "Е",
        "ё",
        "Ё",
        "ж",
        "й",
        "и",
        "ь",
        "ъ",
        "я",
        "Я",
        "ель",
        "Ёлка",
        "ёлка",
        "елка",
        "Елка",
        "ёлкА",
        "еёлка",
        "ёелка",
        "мастер",
        "Мастер",
        "МАСТЕР",
        "мир",
        "Мир",
        "Мастер и Маргарита",
        "Мастер-класс",
        "Мастер (2005)",
        "Мастер.",
        "Мастер 2",
        "Мастер 10",
        "Мастер 9",
        "Мастер, 2",
        "Мастер'",
        "O'Hara",
        "OHara",
        "O Hara",
        "O-Hara",
        "Ohara",
        "ohara",
        "10",
        "9",
        "1",
        "01",
        "1 0",
        "Best of",
        "Best-of",
        "Bestof",
        "best of",
        "Rock",
        "rock",
        "Рок",
        "рок",
        "Rock 1",
        "Рок 1",
        "a",
        "A",
        "z",
        "Z",
        "я z",
        "z я",
        "Звёздные войны",
        "Звездные войны",
        "Звёздные Войны",
        "звёздные войны",
        "Ночной дозор 1",
        "Ночной дозор",
        "Ночной  дозор",
        "Ночной-дозор",
        "(Ночной)",
        "Ночной.",
        "...",
        "-",
        "'",
        "(",
        ".",
        "- 1",
        "Café",
        "Cafe",
        "café",
        "CAFÉ",
        "Straße",
        "Strasse",
        "Ærø",
        "Aero",
        "Œuvre",
        "naïve",
        "naive",
        "Ça",
        "ça",
        "Zürich",
        "Zurich",
        "Smørrebrød",
        "½",
        "1/2",
        "«Мир»",
        "Мир»",
        "№ 5",
        "5 №",
        "Мастер\tкласс",
    };
    for (const char* title : picked) {
        const QByteArray bytes = encoded(codec, QString::fromUtf8(title));
        if (!bytes.isEmpty() || !*title)
            titles.push_back(bytes);
    }
    // Pieces drawn at random, so that neighbours share beginnings.
    QStringList pieces = {
        QStringLiteral("Мастер"),   QStringLiteral("мастер"), QStringLiteral("Звёздные"),
        QStringLiteral("звездные"), QStringLiteral("Ёж"),     QStringLiteral("еж"),
        QStringLiteral("Rock"),     QStringLiteral("rock"),   QStringLiteral("Best of"),
        QStringLiteral("O'Hara"),   QStringLiteral(" "),      QStringLiteral("-"),
        QStringLiteral("("),        QStringLiteral(")"),      QStringLiteral("."),
        QStringLiteral(","),        QStringLiteral("'"),      QStringLiteral("1"),
        QStringLiteral("10"),       QStringLiteral("9"),      QStringLiteral("0"),
        QStringLiteral("й"),        QStringLiteral("Й"),      QStringLiteral("ё"),
        QStringLiteral("Ё"),        QStringLiteral("е"),      QStringLiteral("Е"),
        QStringLiteral("é"),        QStringLiteral("É"),      QStringLiteral("ß"),
        QStringLiteral("æ"),        QStringLiteral("ü"),      QStringLiteral("ъ"),
        QStringLiteral("ь"),        QStringLiteral("Z"),      QStringLiteral("я")};
    std::vector<QByteArray> encodedPieces;
    for (const QString& piece : pieces) {
        const QByteArray bytes = encoded(codec, piece);
        if (!bytes.isEmpty())
            encodedPieces.push_back(bytes);
    }
    std::mt19937 random(20261220);
    for (int i = 0; i < 4000; ++i) {
        QByteArray title;
        const int count = int(random() % 6);
        for (int k = 0; k < count; ++k)
            title += encodedPieces[random() % encodedPieces.size()];
        if (random() % 4 == 0) {
            // Any byte of the code page, anywhere, blanks at the end aside as
            // stored values have none.
            const int at = title.isEmpty() ? 0 : int(random() % (title.size() + 1));
            title.insert(at, char(1 + random() % 255));
        }
        while (title.endsWith(' '))
            title.chop(1);
        titles.push_back(title);
    }
    // Every byte alone and after a common letter.
    for (int byte = 1; byte < 256; ++byte) {
        titles.push_back(QByteArray(1, char(byte)));
        titles.push_back(encoded(codec, QStringLiteral("Мир")) + char(byte) + 'a');
        titles.push_back(QByteArray("Rock") + char(byte) + '1');
    }
    return titles;
}

// Russian, English and C decide most comparisons on the bytes; German is
// ordered by the collator throughout. Either way the places are its own.
TEST_P(CollationTest, PlacesOnBytesEqualTheCollatorsInEveryCodePage)
{
    const std::pair<const char*, const TextCodec*> codePages[] = {{"cp1251", &TextCodec::cp1251()},
                                                                  {"cp866", &TextCodec::cp866()},
                                                                  {"cp1252", &TextCodec::cp1252()},
                                                                  {"cp437", &TextCodec::cp437()},
                                                                  {"cp850", &TextCodec::cp850()}};
    for (const auto& [name, codec] : codePages)
        for (const bool copies : {false, true}) {
            SCOPED_TRACE(name);
            SCOPED_TRACE(copies ? "with copies" : "each value once");
            std::vector<QByteArray> titles = titlesFor(*codec);
            // As the engine hands them over: each value once (distinct), or as
            // often as records hold it (order by).
            std::sort(titles.begin(), titles.end());
            titles.erase(std::unique(titles.begin(), titles.end()), titles.end());
            if (copies) {
                const size_t unique = titles.size();
                for (size_t i = 0; i < unique; i += 3)
                    titles.push_back(titles[i]);
            }
            std::shuffle(titles.begin(), titles.end(), std::mt19937(7));
            std::vector<QByteArrayView> views(titles.begin(), titles.end());
            const std::vector<std::uint32_t> expected = placesByCollator(*codec, titles);
            const std::vector<std::uint32_t> places = collationPlaces(*codec, views);
            ASSERT_EQ(places.size(), expected.size());
            for (size_t i = 0; i < places.size(); ++i)
                ASSERT_EQ(places[i], expected[i])
                    << codec->decode(titles[i].constData(), titles[i].size()).toStdString();
        }
}

INSTANTIATE_TEST_SUITE_P(Locales, CollationTest,
                         ::testing::Values(QLocale::C, QLocale::Russian, QLocale::English,
                                           QLocale::German),
                         [](const auto& info) {
                             return QLocale::languageToCode(info.param).toStdString();
                         });

} // namespace
} // namespace korvel
