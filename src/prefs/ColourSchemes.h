// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <array>
#include <span>

namespace korvel {

class SettingsFile;

// The four colour schemes of the main window, by the value stored in "Color".
// A scheme decides three colours (grid data cells, grid title cells, status
// bar) and, for three of them, some of the fonts, which it writes to base.ini
// when chosen.
struct ColourScheme
{
    QString value;          // "standart", "korvel", "velmora", "custom"
    const char* buttonName; // the options dialog's radio button
    QString caption;        // that button's text
    bool custom;            // the colours come from the three colour keys
    // Colour texts of the grid data cells, the title cells and the status bar;
    // empty for the custom scheme.
    std::array<QString, 3> colours;
    // Font texts written when the scheme is chosen; "" leaves the key alone.
    QString tableFont;
    QString tableTitleFont;
    QString statusBarFont;
};

// In the order of the options dialog's buttons.
std::span<const ColourScheme> colourSchemes();
// The scheme stored as value (exact, letter case included), or nullptr.
const ColourScheme* findColourScheme(const QString& value);

// The three colour texts the scheme gives, in the order table, title, status
// bar. The custom scheme reads "Color Table", "Color Table Title" and
// "Color Status Bar" (defaults "clWindow", "clBtnFace", "clBtnFace").
std::array<QString, 3> schemeColourTexts(const ColourScheme& scheme, const SettingsFile& settings);

// Writes the scheme's fonts in the order "Table Font", "Table Title Font",
// "Status Bar Font", skipping the ones it does not fix.
void writeSchemeFonts(const ColourScheme& scheme, SettingsFile& settings);

} // namespace korvel
