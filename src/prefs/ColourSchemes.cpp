// SPDX-License-Identifier: GPL-3.0-or-later
#include "prefs/ColourSchemes.h"

#include "store/SettingsFile.h"

namespace korvel {

namespace {

// Navy 8-point Verdana; black 8-point Verdana; bold italic 7-point Verdana in
// black and in white; navy 7-point Verdana.
const QString NavyTableFont = QStringLiteral("8388608|-11|Verdana|0|96|8|nnnnn");
// StrToFont takes the height from the size field: 8 * 96 / 72 is 10.67, rounded to 11 and stored
// as -11, so both fields agree.
const QString BlackTableFont = QStringLiteral("0|-11|Verdana|0|96|8|nnnnn");
const QString BlackTitleFont = QStringLiteral("0|-9|Verdana|0|96|7|nyynn");
// 16777215 is 0xFFFFFF, white. In "nyynn" the first letter is ignored and the two "y" switch on
// bold and italic.
const QString WhiteTitleFont = QStringLiteral("16777215|-9|Verdana|0|96|7|nyynn");
const QString NavyStatusBarFont = QStringLiteral("8388608|-9|Verdana|0|96|7|nnnnn");

// The font constants must stay above this array: objects in one source file are initialised in
// order, and the entries copy them.
const ColourScheme Schemes[] = {
    {QStringLiteral("standart"),
     "standart_sel",
     QStringLiteral("Стандартная"),
     false,
     {QStringLiteral("clWindow"), QStringLiteral("clBtnFace"), QStringLiteral("clBtnFace")},
     NavyTableFont,
     BlackTitleFont,
     {}},
    // 13816008 (0xD2D0C8) and 11051669 (0xA8A295) in the 0x00BBGGRR layout.
    {QStringLiteral("korvel"),
     "korvel_sel",
     QStringLiteral("Korvel"),
     false,
     {QStringLiteral("$00D2D0C8"), QStringLiteral("$00A8A295"), QStringLiteral("$00A8A295")},
     NavyTableFont,
     WhiteTitleFont,
     NavyStatusBarFont},
    // 7654655 (0x74CCFF) and 5814527 (0x58B8FF).
    {QStringLiteral("velmora"),
     "velmora_sel",
     QStringLiteral("Velmora"),
     false,
     {QStringLiteral("$0074CCFF"), QStringLiteral("$0058B8FF"), QStringLiteral("$0058B8FF")},
     BlackTableFont,
     BlackTitleFont,
     {}},
    {QStringLiteral("custom"),
     "custom_sel",
     QStringLiteral("Пользовательская"),
     true,
     {},
     {},
     {},
     {}},
};

} // namespace

std::span<const ColourScheme> colourSchemes()
{
    return Schemes;
}

const ColourScheme* findColourScheme(const QString& value)
{
    for (const ColourScheme& scheme : Schemes)
        if (scheme.value == value)
            return &scheme;
    // ApplyScheme takes nullptr as "change nothing".
    return nullptr;
}

std::array<QString, 3> schemeColourTexts(const ColourScheme& scheme, const SettingsFile& settings)
{
    // The custom entry's own colour texts are empty, and StringToColor would refuse them, so that
    // scheme has to read the keys instead.
    if (!scheme.custom)
        return scheme.colours;
    // These are raw stored texts and may not be colours; ApplyScheme converts them and relies on
    // this order to pick the matching default.
    return {settings.read(settings::ColorTable), settings.read(settings::ColorTableTitle),
            settings.read(settings::ColorStatusBar)};
}

void writeSchemeFonts(const ColourScheme& scheme, SettingsFile& settings)
{
    // An empty text means the scheme does not fix that font. Going from "korvel" to "velmora"
    // therefore keeps the navy status bar font in the file, and "custom" writes nothing.
    if (!scheme.tableFont.isEmpty())
        settings.writeText(settings::TableFont, scheme.tableFont);
    if (!scheme.tableTitleFont.isEmpty())
        settings.writeText(settings::TableTitleFont, scheme.tableTitleFont);
    if (!scheme.statusBarFont.isEmpty())
        settings.writeText(settings::StatusBarFont, scheme.statusBarFont);
}

} // namespace korvel
