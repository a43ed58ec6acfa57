// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QGuiApplication>
#include <QPalette>
#include <QString>
#include <span>

namespace korvel {

// A colour as the settings file keeps it: 0x00BBGGRR for an ordinary colour
// (red in the lowest byte), 0xFF000000 plus an index for a system colour
// (negative when read as signed), and the two special values below.
using ColorValue = qint32;

inline constexpr ColorValue clNone = 0x1FFFFFFF;
inline constexpr ColorValue clDefault = 0x20000000;

constexpr ColorValue systemColorValue(int index)
{
    return static_cast<ColorValue>(0xFF000000u | static_cast<quint32>(index & 0xFF));
}
constexpr bool isSystemColor(ColorValue value)
{
    return (static_cast<quint32>(value) & 0xFF000000u) == 0xFF000000u;
}
constexpr int systemColorIndex(ColorValue value)
{
    return static_cast<int>(static_cast<quint32>(value) & 0xFFu);
}

// The system colours the program names in its settings and schemes.
inline constexpr ColorValue clWindow = systemColorValue(5);
inline constexpr ColorValue clWindowText = systemColorValue(8);
inline constexpr ColorValue clBtnFace = systemColorValue(15);
inline constexpr ColorValue clBtnText = systemColorValue(18);
inline constexpr ColorValue clBtnHighlight = systemColorValue(20);

struct NamedColor
{
    const char* name;
    ColorValue value;
};

// The 52 colour names of the colour text, in the order they are looked up.
std::span<const NamedColor> namedColors();

// The integer conversion of the font and colour texts: leading blanks skipped,
// an optional sign, then decimal digits or "$" and hexadecimal digits (up to
// 32 bits, taken as signed). Anything else throws StoreError with the text
// "'<text>' is not a valid integer value".
qint32 TextToInteger(const QString& text);

// The colour's name from namedColors(), or "$" and eight upper-case hex digits.
QString ColorToString(ColorValue color);
// A name (any letter case) or a number as TextToInteger reads it; throws
// StoreError when the text is neither.
ColorValue StringToColor(const QString& text);

// The colour to paint with. System colours come from the palette (through the
// one table of SystemColors.h); clNone is transparent; clDefault gives an
// invalid QColor, meaning "keep the widget's own colour".
QColor ColorToQColor(ColorValue color, const QPalette& palette = QGuiApplication::palette());
// An ordinary colour value (0x00BBGGRR) of a QColor; alpha is dropped.
ColorValue ColorFromQColor(const QColor& color);

} // namespace korvel
