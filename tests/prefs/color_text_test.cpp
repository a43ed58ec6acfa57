// SPDX-License-Identifier: GPL-3.0-or-later
#include "prefs/ColorText.h"

#include <QSet>
#include <gtest/gtest.h>
#include <limits>

#include "store/engine/StoreError.h"
#include "ui/SystemColors.h"

namespace korvel {
namespace {

// Checks how 32-bit colour values turn into text, back into values, and into Qt colours. A value
// is written as its name when it has one and otherwise as eight hex digits; reading accepts both
// forms plus decimal numbers. The table from namedColors() ties the two directions together, so
// its entries are run through both. System colours carry an index instead of a shade, which is why
// the later tests resolve them through a palette.
TEST(ColorToString, GivesTheNameOrEightUpperCaseHexDigits)
{
    // 13816008 is 0x00D2D0C8 and has no name, so it is padded to eight digits. Negative values are
    // written as their 32-bit pattern, so -1 becomes $FFFFFFFF.
    const std::pair<ColorValue, const char*> cases[] = {
        {16777215, "clWhite"},
        {13816008, "$00D2D0C8"},
        {0, "clBlack"},
        {8388608, "clNavy"},
        {0xA4A0A0, "clMedGray"},
        {0xF0FBFF, "clCream"},
        {0x00ABCDEF, "$00ABCDEF"},
        {1, "$00000001"},
        {clBtnFace, "clBtnFace"},
        {systemColorValue(0), "clScrollBar"},
        {systemColorValue(30), "clMenuBar"},
        {systemColorValue(25), "$FF000019"}, // no system colour of that index
        {clNone, "clNone"},
        {clDefault, "clDefault"},
        {-1, "$FFFFFFFF"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(ColorToString(value), QString::fromLatin1(text)) << value;
}

TEST(StringToColor, ReadsANameInAnyCaseOrANumber)
{
    // Hex digits fill the 32-bit pattern, so $FF00000F and -16777201 are the same value. A sign
    // may also precede the dollar: -$10 is -16.
    const std::pair<const char*, ColorValue> cases[] = {
        {"CLBTNFACE", clBtnFace},
        {"clbtnface", clBtnFace},
        {"clWindow", clWindow},
        {"ClWhite", 16777215},
        {"$00D2D0C8", 13816008},
        {"$00d2d0c8", 13816008},
        {"13816008", 13816008},
        {"-16777201", clBtnFace},
        {"$FF00000F", clBtnFace},
        {"  255", 255},
        {"+7", 7},
        {"-$10", -16},
        {"2147483647", std::numeric_limits<qint32>::max()},
        {"-2147483648", std::numeric_limits<qint32>::min()},
        {"$1FFFFFFF", clNone},
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(StringToColor(QString::fromLatin1(text)), value) << text;
    EXPECT_EQ(clBtnFace, -16777201);
}

TEST(StringToColor, TextThatIsNeitherNameNorNumberFails)
{
    // Leading blanks are accepted but trailing ones are not, and decimals must stay within the
    // signed 32-bit range, so 2147483648 fails by one.
    for (const char* text : {"clNoSuch", "", " ", "$", "-", "12a", "1 ", "0x10", "$123456789",
                             "2147483648", "-2147483649", "cl Window", "1.5"}) {
        try {
            StringToColor(QString::fromLatin1(text));
            // Without this line a text that was quietly accepted would pass, since the check below
            // runs only after a throw.
            ADD_FAILURE() << "'" << text << "' was read";
        } catch (const StoreError& error) {
            EXPECT_EQ(error.text(),
                      QStringLiteral("'%1' is not a valid integer value").arg(QLatin1String(text)));
        }
    }
}

TEST(NamedColors, FiftyTwoDistinctNamesAndValuesThatRoundTrip)
{
    const auto names = namedColors();
    ASSERT_EQ(names.size(), 52u);
    QSet<QString> seenNames;
    QSet<ColorValue> seenValues;
    for (const NamedColor& named : names) {
        const QString name = QString::fromLatin1(named.name);
        // Reading ignores case, so names differing only in case would collide; lowering them here
        // exposes that.
        seenNames.insert(name.toLower());
        seenValues.insert(named.value);
        EXPECT_EQ(ColorToString(named.value), name);
        EXPECT_EQ(StringToColor(name.toUpper()), named.value) << named.name;
    }
    EXPECT_EQ(seenNames.size(), 52);
    EXPECT_EQ(seenValues.size(), 52);

    // These values have no name and must survive through the hex form: -2 becomes $FFFFFFFE and
    // reads back as -2.
    for (ColorValue value : {13816008, 0x010203, systemColorValue(25), -2, 0x7FFFFFFF})
        EXPECT_EQ(StringToColor(ColorToString(value)), value) << value;
}

TEST(ColorMapping, OrdinaryColoursAreBlueGreenRed)
{
    EXPECT_EQ(ColorToQColor(255), QColor(255, 0, 0));
    EXPECT_EQ(ColorToQColor(0xFF0000), QColor(0, 0, 255));
    // The lowest byte is red: 0xD2D0C8 gives red C8, green D0, blue D2.
    EXPECT_EQ(ColorToQColor(13816008), QColor(0xC8, 0xD0, 0xD2));
    EXPECT_EQ(ColorFromQColor(QColor(0x12, 0x34, 0x56)), 0x563412);
    EXPECT_EQ(ColorFromQColor(QColor(0x12, 0x34, 0x56, 0x10)), 0x563412);
    EXPECT_EQ(ColorFromQColor(ColorToQColor(8388608)), 8388608);
    EXPECT_EQ(ColorToQColor(clNone), QColor(Qt::transparent));
    EXPECT_FALSE(ColorToQColor(clDefault).isValid());
}

TEST(ColorMapping, SystemColoursComeFromThePalette)
{
    QPalette palette;
    palette.setColor(QPalette::Button, QColor(1, 2, 3));
    palette.setColor(QPalette::Base, QColor(4, 5, 6));
    palette.setColor(QPalette::Light, QColor(7, 8, 9));
    palette.setColor(QPalette::Text, QColor(10, 11, 12));
    palette.setColor(QPalette::Window, QColor(13, 14, 15));
    // Must follow the plain Text line, because setColor without a group sets that role in all
    // groups.
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(16, 17, 18));
    EXPECT_EQ(ColorToQColor(clBtnFace, palette), QColor(1, 2, 3));
    EXPECT_EQ(ColorToQColor(clWindow, palette), QColor(4, 5, 6));
    EXPECT_EQ(ColorToQColor(clBtnHighlight, palette), QColor(7, 8, 9));
    EXPECT_EQ(ColorToQColor(clWindowText, palette), QColor(10, 11, 12));
    EXPECT_EQ(ColorToQColor(StringToColor("clGrayText"), palette), QColor(16, 17, 18));
    // Index 25 has no role of its own and falls back to the Window colour.
    EXPECT_EQ(ColorToQColor(systemColorValue(25), palette), QColor(13, 14, 15));

    // The running style's palette is the default.
    EXPECT_EQ(ColorToQColor(clBtnFace), QGuiApplication::palette().color(QPalette::Button));
}

TEST(SystemColors, EveryNamedSystemColourHasARole)
{
    int systemNames = 0;
    for (const NamedColor& named : namedColors()) {
        if (!isSystemColor(named.value))
            continue;
        ++systemNames;
        const auto role = systemColorRole(systemColorIndex(named.value));
        // Stops the test here, because the role is dereferenced on the next line.
        ASSERT_TRUE(role.has_value()) << named.name;
        EXPECT_EQ(role->index, systemColorIndex(named.value));
    }
    EXPECT_EQ(systemNames, 30);
    EXPECT_FALSE(systemColorRole(25).has_value());
    EXPECT_FALSE(systemColorRole(31).has_value());
}

} // namespace
} // namespace korvel
