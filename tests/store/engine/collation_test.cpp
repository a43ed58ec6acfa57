// SPDX-License-Identifier: GPL-3.0-or-later
// Ordering under every locale a user may run Korvel in: the locale's
// collation with letter case second, also when the locale is plain C.

#include "store/engine/Collation.h"
#include "store/engine/Connection.h"
#include "store/engine/MemoryFileSystem.h"
#include "store/engine/Query.h"
#include "store/engine/TextCodec.h"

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
