// SPDX-License-Identifier: GPL-3.0-or-later
#include "prefs/ColorText.h"

#include <array>

#include "store/engine/StoreError.h"
#include "ui/SystemColors.h"

namespace korvel {

namespace {

// Converts colours between settings text, the 32-bit ColorValue and QColor. Both text directions
// search this one table first and fall back to numbers: StringToColor to TextToInteger,
// ColorToString to eight hex digits that TextToInteger reads back to the same value. Text that is
// neither a name nor a number ends in the StoreError of notAnInteger. System index 25 has no name
// here, so it is written as "$FF000019".
constexpr std::array<NamedColor, 52> NamedColors{{
    {"clBlack", 0x000000},
    {"clMaroon", 0x000080},
    {"clGreen", 0x008000},
    {"clOlive", 0x008080},
    {"clNavy", 0x800000},
    {"clPurple", 0x800080},
    {"clTeal", 0x808000},
    {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0},
    {"clMedGray", 0xA4A0A0},
    {"clRed", 0x0000FF},
    {"clLime", 0x00FF00},
    {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},
    {"clFuchsia", 0xFF00FF},
    {"clAqua", 0xFFFF00},
    {"clWhite", 0xFFFFFF},
    {"clMoneyGreen", 0xC0DCC0},
    {"clSkyBlue", 0xF0CAA6},
    {"clCream", 0xF0FBFF},
    {"clScrollBar", systemColorValue(0)},
    {"clBackground", systemColorValue(1)},
    {"clActiveCaption", systemColorValue(2)},
    {"clInactiveCaption", systemColorValue(3)},
    {"clMenu", systemColorValue(4)},
    {"clWindow", systemColorValue(5)},
    {"clWindowFrame", systemColorValue(6)},
    {"clMenuText", systemColorValue(7)},
    {"clWindowText", systemColorValue(8)},
    {"clCaptionText", systemColorValue(9)},
    {"clActiveBorder", systemColorValue(10)},
    {"clInactiveBorder", systemColorValue(11)},
    {"clAppWorkSpace", systemColorValue(12)},
    {"clHighlight", systemColorValue(13)},
    {"clHighlightText", systemColorValue(14)},
    {"clBtnFace", systemColorValue(15)},
    {"clBtnShadow", systemColorValue(16)},
    {"clGrayText", systemColorValue(17)},
    {"clBtnText", systemColorValue(18)},
    {"clInactiveCaptionText", systemColorValue(19)},
    {"clBtnHighlight", systemColorValue(20)},
    {"cl3DDkShadow", systemColorValue(21)},
    {"cl3DLight", systemColorValue(22)},
    {"clInfoText", systemColorValue(23)},
    {"clInfoBk", systemColorValue(24)},
    {"clHotLight", systemColorValue(26)},
    {"clGradientActiveCaption", systemColorValue(27)},
    {"clGradientInactiveCaption", systemColorValue(28)},
    {"clMenuHighlight", systemColorValue(29)},
    {"clMenuBar", systemColorValue(30)},
    {"clNone", clNone},
    {"clDefault", clDefault},
}};

[[noreturn]] void notAnInteger(const QString& text)
{
    throw StoreError(StoreError::Kind::Refused,
                     QStringLiteral("'%1' is not a valid integer value").arg(text));
}

// Gives 0 to 15, or -1 for a character that is no hex digit, which TextToInteger takes as the
// signal to refuse the text.
int hexDigit(QChar c)
{
    if (c >= u'0' && c <= u'9')
        return c.unicode() - u'0';
    if (c >= u'a' && c <= u'f')
        return c.unicode() - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c.unicode() - u'A' + 10;
    return -1;
}

} // namespace

std::span<const NamedColor> namedColors()
{
    return NamedColors;
}

qint32 TextToInteger(const QString& text)
{
    qsizetype at = 0;
    // Only spaces before the sign are skipped; a space after the sign or at the end reaches the
    // digit loop and is refused.
    while (at < text.size() && text[at] == u' ')
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == u'-' || text[at] == u'+')) {
        negative = text[at] == u'-';
        ++at;
    }
    // The "$" is looked for after the sign, so "-$10" is accepted and gives -16.
    const bool hex = at < text.size() && text[at] == u'$';
    if (hex)
        ++at;
    // Refuses "", "-" and "$", which would otherwise skip the digit loop and read as 0.
    if (at == text.size())
        notAnInteger(text);

    // Decimal must fit a signed 32-bit number; hexadecimal may use all 32 bits.
    const qint64 limit = hex ? 0xFFFFFFFFLL : (negative ? 0x80000000LL : 0x7FFFFFFFLL);
    qint64 magnitude = 0;
    for (; at < text.size(); ++at) {
        const int digit =
            hex ? hexDigit(text[at])
                : (text[at] >= u'0' && text[at] <= u'9' ? text[at].unicode() - u'0' : -1);
        if (digit < 0)
            notAnInteger(text);
        magnitude = magnitude * (hex ? 16 : 10) + digit;
        // Checking after each digit keeps the 64-bit magnitude from overflowing, however long the
        // text is.
        if (magnitude > limit)
            notAnInteger(text);
    }
    // The unsigned cast keeps the low 32 bits: "$FF000005" becomes -16777211, which is clWindow.
    const auto bits = static_cast<quint32>(negative ? -magnitude : magnitude);
    return static_cast<qint32>(bits);
}

QString ColorToString(ColorValue color)
{
    for (const NamedColor& named : NamedColors) {
        if (named.value == color)
            return QString::fromLatin1(named.name);
    }
    // The unsigned cast keeps system colours from being printed with a minus sign, and the padding
    // turns 0xD2D0C8 into "$00D2D0C8".
    return u'$' +
           QStringLiteral("%1").arg(static_cast<quint32>(color), 8, 16, QChar(u'0')).toUpper();
}

ColorValue StringToColor(const QString& text)
{
    // The whole text must match, blanks included: "CLRED" is found, but " clRed" falls through to
    // TextToInteger and throws.
    for (const NamedColor& named : NamedColors) {
        if (QString::compare(text, QLatin1String(named.name), Qt::CaseInsensitive) == 0)
            return named.value;
    }
    return TextToInteger(text);
}

QColor ColorToQColor(ColorValue color, const QPalette& palette)
{
    // Both special values must be caught before the byte split below, which would turn clDefault
    // into black and clNone into white.
    if (color == clDefault)
        return {};
    if (color == clNone)
        return QColor(Qt::transparent);
    if (isSystemColor(color))
        return SystemColor(systemColorIndex(color), palette);
    // The top byte of other values (palette-relative forms) carries no colour.
    const auto bgr = static_cast<quint32>(color);
    // Red sits in the lowest byte: 0x0074CCFF gives red 0xFF, green 0xCC and blue 0x74.
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

ColorValue ColorFromQColor(const QColor& color)
{
    // Check isValid() before calling: a default-constructed QColor has zero components and would
    // come out as clBlack.
    const QColor rgb = color.toRgb();
    return static_cast<ColorValue>(static_cast<quint32>(rgb.red()) |
                                   (static_cast<quint32>(rgb.green()) << 8) |
                                   (static_cast<quint32>(rgb.blue()) << 16));
}

} // namespace korvel
