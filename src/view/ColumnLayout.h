// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>

#include "store/CatalogueSchema.h"

namespace korvel {

class SettingsFile;

using ColumnFractions = std::array<double, schema::GridColumnCount>;
using ColumnPixels = std::array<int, schema::GridColumnCount>;

// Column widths for a grid W pixels wide from the stored fractions: each W x
// fraction, rounded up for columns 0, 2, 3, 4, 5 and down for 1, 6, 7; the design
// proportions when any fraction is 0; then column 1 narrowed until the columns
// fit in W - 27 (the border and the vertical scroll bar).
ColumnPixels columnWidthsFor(int gridWidth, const ColumnFractions& fractions);

// The two sized status panels; panel 2 takes the rest of the bar.
int statusPanel0Width(int barWidth); // barWidth x 100 div 175
int statusPanel1Width(int barWidth); // barWidth x 100 div 375

// Section "Column Width", keys "0" to "7"; missing or not a number reads as 0.
ColumnFractions readColumnFractions(const SettingsFile& settings);
void writeColumnFractions(SettingsFile& settings, const ColumnFractions& fractions);

// Each width divided by the grid's width.
ColumnFractions fractionsOf(const ColumnPixels& widths, int gridWidth);

} // namespace korvel
