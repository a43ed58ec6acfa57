// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <numeric>

#include "store/SettingsFile.h"
#include "support/TempProgramFolder.h"
#include "view/ColumnLayout.h"

namespace korvel {
namespace {

struct LayoutCase
{
    int width;
    ColumnFractions fractions;
    ColumnPixels expected;
};

TEST(ColumnLayoutTest, WidthsFromFractionsOrDesignProportions)
{
    const ColumnFractions none{};
    const std::vector<LayoutCase> cases{
        // First use: the design proportions.
        {917, none, {30, 231, 91, 91, 122, 122, 100, 100}},
        // One zero is as good as none.
        {917, {0.1, 0.1, 0.1, 0.1, 0.1, 0.0, 0.1, 0.1}, {30, 231, 91, 91, 122, 122, 100, 100}},
        // Rounded up for 0, 2, 3, 4, 5, down for 1, 6, 7.
        {1000,
         {0.0305, 0.2005, 0.1001, 0.1001, 0.1201, 0.1201, 0.1009, 0.1009},
         {31, 200, 101, 101, 121, 121, 100, 100}},
        // Fractions that add up to more than the room: column 1 alone gives way.
        {1000, {0.03, 0.5, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1}, {30, 343, 100, 100, 100, 100, 100, 100}},
        // A column stored at exactly 30 of 917 pixels stays 30.
        {917,
         {30.0 / 917, 231.0 / 917, 91.0 / 917, 91.0 / 917, 122.0 / 917, 122.0 / 917, 100.0 / 917,
          100.0 / 917},
         {30, 231, 91, 91, 122, 122, 100, 100}},
    };
    for (const auto& c : cases) {
        const ColumnPixels widths = columnWidthsFor(c.width, c.fractions);
        EXPECT_EQ(widths, c.expected) << "W=" << c.width;
        EXPECT_LE(std::accumulate(widths.begin(), widths.end(), 0), c.width - 27);
    }
}

TEST(ColumnLayoutTest, FractionsSurviveTheSettingsFile)
{
    test::TempProgramFolder folder;
    SettingsFile settings = folder.settings();
    EXPECT_EQ(readColumnFractions(settings), ColumnFractions{}); // no section yet

    const ColumnPixels widths{30, 300, 91, 91, 122, 122, 100, 100};
    writeColumnFractions(settings, fractionsOf(widths, 1017));
    EXPECT_EQ(columnWidthsFor(1017, readColumnFractions(folder.settings())), widths);

    // A value that is not a number reads as 0, and the design proportions return.
    settings.writeText(QStringLiteral("Column Width"), QStringLiteral("3"), QStringLiteral("abc"));
    const ColumnFractions read = readColumnFractions(folder.settings());
    EXPECT_EQ(read[3], 0.0);
    EXPECT_EQ(columnWidthsFor(917, read), (ColumnPixels{30, 231, 91, 91, 122, 122, 100, 100}));
}

} // namespace
} // namespace korvel
