// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/ColumnLayout.h"

#include <cmath>
#include <numeric>

#include "store/SettingsFile.h"

namespace korvel {

namespace {

// Stored fractions come back through 15 significant digits, so W x fraction of a
// column that was exactly 30 pixels may read 30.0000000001; rounding that up would
// widen the column by a pixel at every start.
constexpr double RoundingSlack = 1e-6;

int roundUp(double x)
{
    // 30.0000000001 less the slack is just under 30 and gives 30, while a real fraction such as
    // 30.2 still gives 31.
    return static_cast<int>(std::ceil(x - RoundingSlack));
}

int roundDown(double x)
{
    // The slack is added here because the error can also fall below: 29.9999999999 would otherwise
    // lose a pixel and give 29.
    return static_cast<int>(std::floor(x + RoundingSlack));
}

constexpr auto RoundsUp = std::to_array({true, false, true, true, true, true, false, false});
static_assert(schema::coversGrid(RoundsUp));

} // namespace

ColumnPixels columnWidthsFor(int gridWidth, const ColumnFractions& fractions)
{
    ColumnPixels widths{};
    // A single zero among the fractions drops the stored widths of all columns, so stored and
    // design widths are never mixed.
    const bool allStored =
        std::all_of(fractions.begin(), fractions.end(), [](double f) { return f != 0.0; });
    for (int i = 0; i < schema::GridColumnCount; ++i) {
        if (allStored) {
            const double exact = gridWidth * fractions[i];
            widths[i] = RoundsUp[i] ? roundUp(exact) : roundDown(exact);
        } else {
            // Multiplying before the integer division keeps the precision; the result is cut down
            // to whole pixels.
            widths[i] = gridWidth * 100 / schema::GridColumns[i].widthDivisor;
        }
    }
    // Only column 1 gives way. At a grid width of 800 the limit is 773, so widths adding up to 790
    // take 17 pixels from it. It stops at 0, even if the others still exceed the limit.
    while (std::accumulate(widths.begin(), widths.end(), 0) > gridWidth - 27 && widths[1] > 0)
        --widths[1];
    return widths;
}

int statusPanel0Width(int barWidth)
{
    // A bar of 800 pixels gives 80000 / 175 = 457.
    return barWidth * 100 / 175;
}

int statusPanel1Width(int barWidth)
{
    return barWidth * 100 / 375;
}

ColumnFractions readColumnFractions(const SettingsFile& settings)
{
    ColumnFractions fractions{};
    for (int i = 0; i < schema::GridColumnCount; ++i)
        fractions[i] = settings.readNumber(QString::fromLatin1(settings::ColumnWidthSection),
                                           QString::number(i), settings::ColumnWidthDefault);
    return fractions;
}

void writeColumnFractions(SettingsFile& settings, const ColumnFractions& fractions)
{
    // One change of widths is one write of base.ini.
    SettingsBatch batch;
    for (int i = 0; i < schema::GridColumnCount; ++i)
        batch.writeNumber(QString::fromLatin1(settings::ColumnWidthSection), QString::number(i),
                          fractions[i]);
    settings.write(batch);
}

ColumnFractions fractionsOf(const ColumnPixels& widths, int gridWidth)
{
    ColumnFractions fractions{};
    // Avoids dividing by zero; the all-zero result makes columnWidthsFor use the design
    // proportions.
    if (gridWidth <= 0)
        return fractions;
    for (int i = 0; i < schema::GridColumnCount; ++i)
        fractions[i] = static_cast<double>(widths[i]) / gridWidth;
    return fractions;
}

} // namespace korvel
