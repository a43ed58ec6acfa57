// SPDX-License-Identifier: GPL-3.0-or-later
#include <QLocale>
#include <gtest/gtest.h>
#include <memory>

#include "store/engine/Connection.h"
#include "store/engine/MemoryFileSystem.h"
#include "store/engine/Query.h"
#include "store/engine/ShortDate.h"

namespace korvel {
namespace {

// Whatever locale the process runs under, a date reads and writes as a Russian
// reader writes it, so a text written under one locale means the same date
// under every other.
class ShortDateUnderLocale : public ::testing::TestWithParam<QLocale::Language>
{
protected:
    // QLocale's default is process-wide, so it is set before each test body and reaches the store
    // code without being passed in.
    void SetUp() override { QLocale::setDefault(QLocale(GetParam())); }
    // Hands the default back to the system locale, or tests run later in the same process would
    // inherit the parameter's language.
    void TearDown() override { QLocale::setDefault(QLocale::system()); }
};

TEST_P(ShortDateUnderLocale, FormatsAndParsesDayMonthFourDigitYear)
{
    EXPECT_EQ(ShortDate::toText(QDate(2026, 12, 20)), QStringLiteral("20.12.2026"));
    EXPECT_EQ(ShortDate::toText(QDate(1999, 1, 2)), QStringLiteral("02.01.1999"));
    // An invalid QDate is written as an empty text, not as a placeholder or an error.
    EXPECT_EQ(ShortDate::toText(QDate()), QString());
    EXPECT_EQ(ShortDate::parse(QStringLiteral("20.12.2026")), QDate(2026, 12, 20));
    // Blanks around the date are accepted, which the other tests here rely on when they trim
    // before asking Qt.
    EXPECT_EQ(ShortDate::parse(QStringLiteral(" 02.01.1999 ")), QDate(1999, 1, 2));
    // Another order of parts, a month name, a day that does not exist and an empty text must all
    // give nullopt, not an invalid QDate inside a filled optional.
    for (const char* refused : {"20 Dec 2026", "12/20/26", "2026-12-20", "31.02.2024", ""})
        EXPECT_EQ(ShortDate::parse(QString::fromLatin1(refused)), std::nullopt) << refused;
}

TEST_P(ShortDateUnderLocale, TheEngineWritesAndReadsTheSameText)
{
    const QString folder = QStringLiteral("/db/");
    auto files = std::make_shared<MemoryFileSystem>();
    files->addFolder(folder);
    Connection connection(files);
    connection.setConnectionText(Connection::connectionTextFor(folder));
    // Each statement gets a Query of its own, so the lines of one are not added to those of the
    // one before.
    auto run = [&connection](const QString& statement) {
        Query query(connection);
        query.addLine(statement);
        query.execute();
    };
    run(QStringLiteral("create table d.dbf (NAM char(100), DAT date)"));
    run(QStringLiteral("insert into d.dbf (nam, dat) values('Ёжик', '20.12.2026')"));
    run(QStringLiteral("insert into d.dbf (nam, dat) values('Марс', '05.01.2027')"));

    Query query(connection);
    // The condition must compare days, not characters. As plain text neither '20.12.2026' nor
    // '05.01.2027' sorts below '01.01.2027', so a text comparison would return no row; by date the
    // first row alone qualifies.
    query.addLine(QStringLiteral("select * from d.dbf where dat < '01.01.2027'"));
    query.open();
    // ASSERT, not EXPECT: the field read below needs the row to be there.
    ASSERT_EQ(query.rowCount(), 1);
    EXPECT_EQ(query.field(QStringLiteral("DAT")), QStringLiteral("20.12.2026"));
}

// A locale whose short format has a two-digit year still gives dates that
// keep their century: 1999 and 2099 are told apart when read back.
TEST(ShortDate, ATwoDigitYearInTheLocaleIsWidenedToFour)
{
    // Order, separators and unpadded days and months must stay as they are; only the year part
    // grows, and a format that already has four digits comes back unchanged.
    const struct
    {
        const char* locale;
        const char* shown;
    } cases[] = {{"dd.MM.yy", "dd.MM.yyyy"},
                 {"d/M/yy", "d/M/yyyy"},
                 {"yy-MM-dd", "yyyy-MM-dd"},
                 {"dd.MM.yyyy", "dd.MM.yyyy"}};
    for (const auto& c : cases) {
        const QString format = ShortDate::withFourDigitYear(QString::fromLatin1(c.locale));
        EXPECT_EQ(format, QString::fromLatin1(c.shown)) << c.locale;
        ShortDate::setFormatForTesting(format);
        // 1999 and 2099 end in the same two digits, so a format that dropped the century would
        // read at least one of these two back wrong.
        EXPECT_EQ(ShortDate::parse(ShortDate::toText(QDate(1999, 3, 4))), QDate(1999, 3, 4));
        EXPECT_EQ(ShortDate::parse(ShortDate::toText(QDate(2099, 3, 4))), QDate(2099, 3, 4));
    }
    // The format is set through no object and outlasts the test body, so the last case's format is
    // taken off again here.
    ShortDate::setFormatForTesting(QString());
}

// Every text decides as Qt's own parser of the format decides: the days
// that exist, those that do not, and the odd shapes around them.
TEST(ShortDate, ReadsEachTextAsQtsParserOfTheFormatDoes)
{
    const QString format = QStringLiteral("dd.MM.yyyy");
    ShortDate::setFormatForTesting(format);
    // Besides impossible days, the list has parts of the wrong length, signs that fill up a
    // four-character year, other separators, a full-width digit and trailing characters.
    QStringList texts{QStringLiteral("20.12.2026"),
                      QStringLiteral(" 01.01.2000 "),
                      QStringLiteral("29.02.2024"),
                      QStringLiteral("29.02.2023"),
                      QStringLiteral("31.04.2024"),
                      QStringLiteral("00.01.2024"),
                      QStringLiteral("01.13.2024"),
                      QStringLiteral("01.01.0000"),
                      QStringLiteral("01.01.0001"),
                      QStringLiteral("31.12.9999"),
                      QStringLiteral("1.02.2024"),
                      QStringLiteral("01.2.2024"),
                      QStringLiteral("01.02.-202"),
                      QStringLiteral("01.02.+202"),
                      QStringLiteral("01.02.20x4"),
                      QStringLiteral("01/02/2024"),
                      QStringLiteral("０1.02.2024"),
                      QStringLiteral("01.02.2024x"),
                      QString(),
                      QStringLiteral("  ")};
    // Days 0, 4 up to 32 with months 0 to 13 make 126 texts, running past the valid range at both
    // ends. Padding to two places, 4 as 04, keeps the shape right so that only the numbers decide.
    for (int day = 0; day <= 32; day += 4)
        for (int month = 0; month <= 13; ++month)
            texts << QStringLiteral("%1.%2.1999")
                         .arg(day, 2, 10, QLatin1Char('0'))
                         .arg(month, 2, 10, QLatin1Char('0'));
    for (const QString& text : texts) {
        // Qt gets the trimmed text while parse gets it as it stands, so parse has to drop the
        // outer blanks itself to agree.
        const QDate qt = QDate::fromString(text.trimmed(), format);
        const std::optional<QDate> read = ShortDate::parse(text);
        EXPECT_EQ(read.has_value(), qt.isValid()) << text.toStdString();
        // The optional is read only when both sides accepted the text; a disagreement has already
        // been reported above.
        if (read && qt.isValid()) {
            EXPECT_EQ(*read, qt) << text.toStdString();
        }
    }
    ShortDate::setFormatForTesting(QString());
}

// Every date is written as Qt's own formatting of the format writes it: the
// years of four digits and those of fewer or more, leap days, both ends.
TEST(ShortDate, WritesEachDateAsQtsFormattingOfTheFormatDoes)
{
    const QString format = QStringLiteral("dd.MM.yyyy");
    ShortDate::setFormatForTesting(format);
    QList<QDate> dates{QDate(2024, 2, 29), QDate(2023, 12, 31), QDate(1000, 1, 1),
                       QDate(999, 12, 31), QDate(1, 1, 1),      QDate(9999, 12, 31),
                       QDate(10000, 1, 1), QDate(-5, 3, 4),     QDate(1900, 2, 28),
                       QDate(2000, 2, 29), QDate(2026, 12, 20), QDate()};
    // Days go 1, 4 up to 31, so February, April, June, September and November each add one invalid
    // date, whose expected text is empty.
    for (int month = 1; month <= 12; ++month)
        for (int day = 1; day <= 31; day += 3)
            dates << QDate(1987, month, day);
    for (const QDate& date : dates) {
        SCOPED_TRACE(date.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(ShortDate::toText(date), date.isValid() ? date.toString(format) : QString());
    }
    ShortDate::setFormatForTesting(QString());
}

INSTANTIATE_TEST_SUITE_P(Locales, ShortDateUnderLocale,
                         ::testing::Values(QLocale::C, QLocale::English, QLocale::German,
                                           QLocale::Russian),
                         [](const auto& info) {
                             // The code becomes the suffix of the test's name. GoogleTest needs
                             // these suffixes to be unique and free of punctuation, which the
                             // codes of these four languages are.
                             return QLocale::languageToCode(info.param).toStdString();
                         });

} // namespace
} // namespace korvel
