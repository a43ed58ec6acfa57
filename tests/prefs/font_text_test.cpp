// SPDX-License-Identifier: GPL-3.0-or-later
#include "prefs/FontText.h"

#include <gtest/gtest.h>
#include <limits>

#include "store/engine/StoreError.h"

namespace korvel {
namespace {

// A font unlike every text below, so that a member the reader leaves alone shows.
Font startingFont()
{
    Font font;
    // Decimal 1193046, the form in which it reappears in the FontToStr texts of the assign test.
    font.color = 0x123456;
    font.height = -40;
    font.name = QStringLiteral("Old Face");
    font.pitch = 1;
    font.pixelsPerInch = 144;
    // All styles start on, so a case expecting none proves that reading clears them.
    font.bold = font.italic = font.underline = font.strikeOut = true;
    // The font text has no field for the character set, so this number must outlive each read.
    font.charset = 204;
    return font;
}

// One font text with the members expected after reading it. The expected height is the one
// recomputed from the size field, which need not be the height in the text.
struct ReadCase
{
    const char* what;
    const char* text;
    ColorValue color;
    // Negative for a character height: size 7 at 96 pixels per inch gives 7 * 96 / 72 = 9.33,
    // stored as -9.
    qint32 height;
    const char* name;
    int pitch;
    qint32 pixelsPerInch;
    // Compared with size(), which works back from the height: 9 * 72 / 96 = 6.75, rounded to 7.
    qint32 size;
    const char* styles; // "bius" letters that are on
};

class StrToFontReads : public ::testing::TestWithParam<ReadCase>
{
};

TEST_P(StrToFontReads, SetsEveryMemberButTheCharacterSet)
{
    const ReadCase& c = GetParam();
    Font font = startingFont();
    StrToFont(QString::fromUtf8(c.text), font);
    const QString styles = QString::fromLatin1(c.styles);
    EXPECT_EQ(font.color, c.color) << c.what;
    EXPECT_EQ(font.height, c.height) << c.what;
    EXPECT_EQ(font.name, QString::fromUtf8(c.name)) << c.what;
    EXPECT_EQ(font.pitch, c.pitch) << c.what;
    EXPECT_EQ(font.pixelsPerInch, c.pixelsPerInch) << c.what;
    EXPECT_EQ(font.size(), c.size) << c.what;
    EXPECT_EQ(font.bold, styles.contains(u'b')) << c.what;
    EXPECT_EQ(font.italic, styles.contains(u'i')) << c.what;
    EXPECT_EQ(font.underline, styles.contains(u'u')) << c.what;
    EXPECT_EQ(font.strikeOut, styles.contains(u's')) << c.what;
    EXPECT_EQ(font.charset, 204) << c.what;
}

// The size field is applied last and replaces the height, so -20 with size 7 ends as -9. Letters
// two to five of the style part stand for bold, italic, underline and strike-out; a missing letter
// leaves its style off. Number fields drop leading blanks, but a face name keeps them, as " Times"
// shows.
INSTANTIATE_TEST_SUITE_P(
    Cases, StrToFontReads,
    ::testing::Values(
        ReadCase{"navy Verdana", "8388608|-11|Verdana|0|96|8|nnnnn", 8388608, -11, "Verdana", 0, 96,
                 8, ""},
        ReadCase{"bold italic", "0|-9|Verdana|0|96|7|nyynn", 0, -9, "Verdana", 0, 96, 7, "bi"},
        ReadCase{"white", "16777215|-9|Verdana|0|96|7|nyynn", 16777215, -9, "Verdana", 0, 96, 7,
                 "bi"},
        ReadCase{"size wins over height", "0|-20|Verdana|0|96|7|nnnnn", 0, -9, "Verdana", 0, 96, 7,
                 ""},
        ReadCase{"a run of delimiters is skipped", "0|-11||Verdana|0|96|8|nnnnn", 0, -11, "Verdana",
                 0, 96, 8, ""},
        ReadCase{"two style letters, the second y", "0|-11|Verdana|0|96|8|ny", 0, -11, "Verdana", 0,
                 96, 8, "b"},
        ReadCase{"the first style letter is never read", "0|-11|Verdana|0|96|8|ynnnn", 0, -11,
                 "Verdana", 0, 96, 8, ""},
        ReadCase{"only a lower-case y sets a style", "0|-11|Verdana|0|96|8|nYyxy", 0, -11,
                 "Verdana", 0, 96, 8, "is"},
        ReadCase{"no style part", "0|-11|Verdana|0|96|8", 0, -11, "Verdana", 0, 96, 8, ""},
        ReadCase{"system colour, a name with blanks, 120 pixels per inch",
                 "-16777208|-13|Courier New|2|120|8|nnnny", clWindowText, -13, "Courier New", 2,
                 120, 8, "s"},
        ReadCase{"hexadecimal colour and leading blanks", "$00800000| -11| Times|1| 96| 10|nnnyn",
                 8388608, -13, " Times", 1, 96, 10, "u"},
        ReadCase{"72 pixels per inch", "255|-99|Arial|0|72|10|nnnnn", 255, -10, "Arial", 0, 72, 10,
                 ""},
        ReadCase{"Cyrillic face name", "0|-11|Шрифт|0|96|8|nyyyy", 0, -11, "Шрифт", 0, 96, 8,
                 "bius"}));

// One text that must be refused, the exact error, and the members as they stand afterwards. A
// failed read is not rolled back, so these are a mix of new values and those of startingFont().
struct FailCase
{
    const char* text;
    const char* error;
    // What the members are afterwards: the fields before the bad one applied.
    ColorValue color;
    qint32 height;
    const char* name;
    int pitch;
    qint32 pixelsPerInch;
};

class StrToFontFails : public ::testing::TestWithParam<FailCase>
{
};

// Fields are applied in the order colour, height, name, pitch, pixels per inch, size, and the
// first bad one ends the read. A caller that needs the old font after an error has to keep a copy.
TEST_P(StrToFontFails, StopsAtTheBadFieldWithTheConversionError)
{
    const FailCase& c = GetParam();
    Font font = startingFont();
    try {
        StrToFont(QString::fromUtf8(c.text), font);
        ADD_FAILURE() << c.text << " was read";
    } catch (const StoreError& error) {
        EXPECT_EQ(error.text(), QString::fromUtf8(c.error)) << c.text;
    }
    EXPECT_EQ(font.color, c.color) << c.text;
    EXPECT_EQ(font.height, c.height) << c.text;
    EXPECT_EQ(font.name, QString::fromUtf8(c.name)) << c.text;
    EXPECT_EQ(font.pitch, c.pitch) << c.text;
    EXPECT_EQ(font.pixelsPerInch, c.pixelsPerInch) << c.text;
    // Styles are only cleared after the last number field.
    EXPECT_TRUE(font.bold && font.italic && font.underline && font.strikeOut) << c.text;
}

// A text that ends early yields an empty field, hence the '' in the error: "0|-11|Verdana" fails
// at the pitch, with colour, height and name already set. Size 2147483647 at 96 pixels per inch
// would need a height of about 2863311529, beyond 32 bits, so it is refused and the height stays
// -11.
INSTANTIATE_TEST_SUITE_P(
    Cases, StrToFontFails,
    ::testing::Values(
        FailCase{"0|-11|Verdana", "'' is not a valid integer value", 0, -11, "Verdana", 1, 144},
        FailCase{"navy|-11|Verdana|0|96|8|nnnnn", "'navy' is not a valid integer value", 0x123456,
                 -40, "Old Face", 1, 144},
        FailCase{"0|-11|Verdana|x|96|8|nnnnn", "'x' is not a valid integer value", 0, -11,
                 "Verdana", 1, 144},
        // The pixels per inch are stored without recomputing the height.
        FailCase{"0|-11|Verdana|0|120|8.5|nnnnn", "'8.5' is not a valid integer value", 0, -11,
                 "Verdana", 0, 120},
        FailCase{"0|-11|Verdana|0|96|8 |nnnnn", "'8 ' is not a valid integer value", 0, -11,
                 "Verdana", 0, 96},
        FailCase{"99999999999|-11|Verdana|0|96|8|nnnnn",
                 "'99999999999' is not a valid integer value", 0x123456, -40, "Old Face", 1, 144},
        FailCase{"0|-11|Verdana|0|96", "'' is not a valid integer value", 0, -11, "Verdana", 0, 96},
        // Numbers that fit 32 bits but give a height that does not.
        FailCase{"0|$80000000|Verdana|0|96|8|nnnnn", "'$80000000' is not a valid font size", 0, -40,
                 "Old Face", 1, 144},
        FailCase{"0|1|00001|0000|$80000000|$80000000", "'$80000000' is not a valid font size", 0, 1,
                 "00001", 0, std::numeric_limits<qint32>::min()},
        FailCase{"0|1| |0|72|$80000000", "'$80000000' is not a valid font size", 0, 1, " ", 0, 72},
        FailCase{"0|-11|Verdana|0|96|2147483647|nnnnn", "'2147483647' is not a valid font size", 0,
                 -11, "Verdana", 0, 96},
        FailCase{"0|-11|Verdana|0|-2147483647|-2147483647|nnnnn",
                 "'-2147483647' is not a valid font size", 0, -11, "Verdana", 0, -2147483647}));

// Wholly empty text is the one short form that is no error; a text with only some number fields
// throws.
TEST(StrToFont, EmptyTextChangesNothing)
{
    Font font = startingFont();
    StrToFont(QString(), font);
    EXPECT_EQ(font, startingFont());
}

TEST(FontToStr, WritesTheSevenFieldsAndReadsBackTheSame)
{
    // Each text has a height that matches its size, as 12 * 96 / 72 = 16, because reading
    // recomputes the height and another value would not come back. The first style letter is n
    // throughout, since it is never read. Colours are written as signed decimals, not as names.
    for (const char* text :
         {"8388608|-11|Verdana|0|96|8|nnnnn", "0|-9|Verdana|0|96|7|nyynn",
          "16777215|-9|Verdana|0|96|7|nyynn", "-16777201|-13|Courier New|2|120|8|nnnyy",
          "536870912|-16|Шрифт|1|96|12|nnyyn"}) {
        Font font = startingFont();
        StrToFont(QString::fromUtf8(text), font);
        EXPECT_EQ(FontToStr(font), QString::fromUtf8(text));
    }
}

TEST(FontToStr, SizeIsDerivedFromTheHeight)
{
    Font font;
    font.color = 8388608;
    font.height = -20;
    font.name = QStringLiteral("Verdana");
    font.pixelsPerInch = 96;
    font.underline = true;
    // The height -20 gives 20 * 72 / 96 = 15 points; pitch 0 and the styles left off come from a
    // default Font.
    EXPECT_EQ(FontToStr(font), QStringLiteral("8388608|-20|Verdana|0|96|15|nnnyn"));

    Font back;
    StrToFont(FontToStr(font), back);
    // The height survives only because 15 points convert back exactly: 15 * 96 / 72 = 20.
    EXPECT_EQ(back.height, -20);
    EXPECT_EQ(back.size(), 15);
}

TEST(MulDiv, RoundsHalvesAwayFromZero)
{
    constexpr qint32 Max = std::numeric_limits<qint32>::max();
    constexpr qint32 Min = std::numeric_limits<qint32>::min();
    // Computes a * b / c, rounded to nearest: 8 * 96 / 72 = 10.67 gives 11, and 5 / -2 = -2.5
    // gives -3. A zero divisor or a result outside 32 bits gives -1, as with the lowest value
    // divided by -1. Only the result has to fit, not the product: the largest value times itself
    // and divided by itself is still returned.
    const struct
    {
        qint32 a, b, c, expected;
    } cases[] = {
        {-11, 72, 96, -8}, {7, 96, 72, 9},    {8, 96, 72, 11},      {-20, 72, 96, -15},
        {3, 1, 2, 2},      {-3, 1, 2, -2},    {5, 1, -2, -3},       {-2, 1, -4, 1},
        {1, 1, 3, 0},      {2, 1, 3, 1},      {0, 5, 7, 0},         {Max, Max, Max, Max},
        {9, 9, 0, -1},     {Max, 2, 1, -1},   {Min, Min, Min, Min}, {Min, 1, 1, Min},
        {Min, 1, -1, -1},  {Min, Min, 1, -1}, {Min, Min, 72, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected) << c.a << " " << c.b << " " << c.c;
}

TEST(CutField, CutsTheNextFieldOffTheFront)
{
    // Leading delimiters are skipped as a run, so empty fields cannot be expressed. The delimiter
    // that ends a field stays at the front of the rest, and the next call skips it. With several
    // delimiter characters, each one counts on its own.
    const struct
    {
        const char* delimiters;
        const char* text;
        const char* field;
        const char* rest;
    } cases[] = {
        {"|", "", "", ""},          {"|", "a|b", "a", "|b"},      {"|", "||a|b", "a", "|b"},
        {"|", "abc", "abc", ""},    {"|", "|||", "", ""},         {"|", "a b|", "a b", "|"},
        {",;", ",;a;b", "a", ";b"}, {"|", "|nyynn", "nyynn", ""},
    };
    for (const auto& c : cases) {
        // A fresh copy for each case, because CutField shortens the text it is given.
        QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(CutField(QString::fromUtf8(c.delimiters), text), QString::fromUtf8(c.field))
            << c.text;
        EXPECT_EQ(text, QString::fromUtf8(c.rest)) << c.text;
    }
}

TEST(FontMapping, ToQFontKeepsFaceStylesAndCharacterHeight)
{
    Font font;
    StrToFont(QStringLiteral("0|-9|Verdana|0|96|7|nyynn"), font);
    QFont qfont = font.toQFont();
    EXPECT_EQ(qfont.family(), QStringLiteral("Verdana"));
    EXPECT_EQ(qfont.pixelSize(), 9);
    EXPECT_TRUE(qfont.bold());
    EXPECT_TRUE(qfont.italic());
    EXPECT_FALSE(qfont.underline());
    EXPECT_FALSE(qfont.strikeOut());

    // 13 pixels at 120 pixels per inch are 10 at Qt's 96.
    StrToFont(QStringLiteral("0|-13|Courier New|2|120|8|nnnny"), font);
    // Reuses the same Font, so bold and italic from the first text must be cleared by this read.
    qfont = font.toQFont();
    EXPECT_EQ(qfont.pixelSize(), 10);
    // Pitch 2 in the text is what makes the Qt font fixed pitch.
    EXPECT_TRUE(qfont.fixedPitch());
    EXPECT_TRUE(qfont.strikeOut());
}

TEST(FontMapping, AssignTakesTheDialogChoiceAndKeepsColourAndCharacterSet)
{
    Font font = startingFont();
    // Replaces the 144 of startingFont(), so that 10 points become 10 * 96 / 72 = 13.33, a height
    // of -13.
    font.pixelsPerInch = 96;
    QFont chosen(QStringLiteral("DejaVu Sans"));
    chosen.setPointSize(10);
    chosen.setUnderline(true);
    font.assign(chosen);
    // Colour and pitch 1 are still those of the starting font, while its bold, italic and
    // strike-out are gone: the styles are replaced, not merged.
    EXPECT_EQ(FontToStr(font), QStringLiteral("1193046|-13|DejaVu Sans|1|96|10|nnnyn"));
    EXPECT_EQ(font.charset, 204);

    QFont byPixels(QStringLiteral("Verdana"));
    // A font sized in pixels gives the height directly, -11, and the size follows as 11 * 72 / 96
    // = 8.25, rounded to 8.
    byPixels.setPixelSize(11);
    byPixels.setBold(true);
    font.assign(byPixels);
    EXPECT_EQ(FontToStr(font), QStringLiteral("1193046|-11|Verdana|1|96|8|nynnn"));

    // Through QFont and back, a font text is kept.
    Font round;
    StrToFont(QStringLiteral("8388608|-11|Verdana|0|96|8|nnnnn"), round);
    // The copy supplies the colour, which assign() does not take from the QFont.
    Font again = round;
    again.assign(round.toQFont());
    EXPECT_EQ(FontToStr(again), FontToStr(round));
}

} // namespace
} // namespace korvel
