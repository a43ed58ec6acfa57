// SPDX-License-Identifier: GPL-3.0-or-later
#include "prefs/FontText.h"

#include "store/engine/StoreError.h"

#include <QFontDatabase>
#include <cstdlib>
#include <limits>
#include <optional>

namespace korvel {

namespace {

// a * b / c rounded with halves away from zero, or nothing when c is 0 or the
// result does not fit 32 bits. The rounding works on the quotient and the
// remainder, so that no intermediate value can leave 64 bits.
std::optional<qint32> scaled(qint32 a, qint32 b, qint32 c)
{
    if (c == 0)
        return std::nullopt;
    const qint64 product = static_cast<qint64>(a) * b; // |product| <= 2^62
    const quint64 absProduct =
        product < 0 ? 0 - static_cast<quint64>(product) : static_cast<quint64>(product);
    const quint64 absDivisor =
        c < 0 ? 0 - static_cast<quint64>(static_cast<qint64>(c)) : static_cast<quint64>(c);
    quint64 magnitude = absProduct / absDivisor;
    if (2 * (absProduct % absDivisor) >= absDivisor)
        ++magnitude;
    const bool negative = (product < 0) != (c < 0);
    constexpr quint64 maxPositive = std::numeric_limits<qint32>::max();
    if (magnitude > (negative ? maxPositive + 1 : maxPositive))
        return std::nullopt;
    return negative ? static_cast<qint32>(-static_cast<qint64>(magnitude))
                    : static_cast<qint32>(magnitude);
}

// -value, kept inside 32 bits: the smallest int has no positive counterpart.
qint32 negated(qint32 value)
{
    return value == std::numeric_limits<qint32>::min() ? std::numeric_limits<qint32>::max()
                                                       : -value;
}

[[noreturn]] void badFontNumber(const QString& text)
{
    throw StoreError(StoreError::Kind::Refused,
                     QStringLiteral("'%1' is not a valid font size").arg(text));
}

} // namespace

qint32 MulDiv(qint32 a, qint32 b, qint32 c)
{
    return scaled(a, b, c).value_or(-1);
}

qint32 Font::size() const
{
    return negated(MulDiv(height, 72, pixelsPerInch));
}

void Font::setSize(qint32 points)
{
    height = negated(MulDiv(points, pixelsPerInch, 72));
}

QFont Font::toQFont() const
{
    QFont font(name);
    // A positive (cell) height is taken as the character height: its internal
    // leading is not known without the face's metrics, and is a pixel or two.
    const qint32 pixels = height < 0 ? negated(height) : height;
    const qint32 scaled = pixelsPerInch > 0 ? MulDiv(pixels, 96, pixelsPerInch) : pixels;
    if (scaled > 0)
        font.setPixelSize(scaled);
    font.setBold(bold);
    font.setItalic(italic);
    font.setUnderline(underline);
    font.setStrikeOut(strikeOut);
    if (pitch == 2) {
        font.setFixedPitch(true);
        font.setStyleHint(QFont::TypeWriter);
    }
    return font;
}

QFont Font::toDialogFont() const
{
    QFont font = toQFont();
    const int wanted = bold ? QFont::Bold : QFont::Normal;
    QString best;
    int bestDistance = 0;
    for (const QString& style : QFontDatabase::styles(name)) {
        // QFont's italic takes oblique faces too; QFontDatabase::italic does not.
        const QFont member = QFontDatabase::font(name, style, 12);
        const int weight = member.weight();
        if (member.italic() != italic || member.bold() != bold)
            continue;
        // The nearest weight; between equals the shorter name, which is the
        // plain member of the face ("Bold" before "Condensed Bold").
        const int distance = std::abs(weight - wanted);
        if (best.isEmpty() || distance < bestDistance ||
            (distance == bestDistance && style.size() < best.size())) {
            best = style;
            bestDistance = distance;
        }
    }
    if (!best.isEmpty())
        font.setStyleName(best);
    return font;
}

void Font::assign(const QFont& font)
{
    name = font.family();
    if (font.pointSizeF() > 0)
        setSize(qRound(font.pointSizeF()));
    else if (font.pixelSize() > 0)
        height = -MulDiv(font.pixelSize(), pixelsPerInch, 96);
    bold = font.bold();
    italic = font.italic();
    underline = font.underline();
    strikeOut = font.strikeOut();
    if (font.fixedPitch())
        pitch = 2;
    else if (pitch == 2)
        pitch = 0;
}

QString FontToStr(const Font& font)
{
    auto flag = [](bool on) { return on ? u'y' : u'n'; };
    return QString::number(font.color) + u'|' + QString::number(font.height) + u'|' + font.name +
           u'|' + QString::number(font.pitch) + u'|' + QString::number(font.pixelsPerInch) + u'|' +
           QString::number(font.size()) + u'|' + u'n' + flag(font.bold) + flag(font.italic) +
           flag(font.underline) + flag(font.strikeOut);
}

QString CutField(const QString& delimiters, QString& text)
{
    qsizetype start = 0;
    while (start < text.size() && delimiters.contains(text[start]))
        ++start;
    qsizetype end = start;
    while (end < text.size() && !delimiters.contains(text[end]))
        ++end;
    QString field = text.sliced(start, end - start);
    text.remove(0, end);
    return field;
}

void StrToFont(const QString& text, Font& font)
{
    if (text.isEmpty())
        return;
    const QString bar = QStringLiteral("|");
    QString rest = text;
    font.color = TextToInteger(CutField(bar, rest));
    const QString heightText = CutField(bar, rest);
    const qint32 heightField = TextToInteger(heightText);
    // A height is used by its magnitude, which the smallest int does not have.
    if (heightField == std::numeric_limits<qint32>::min())
        badFontNumber(heightText);
    font.height = heightField;
    font.name = CutField(bar, rest);
    font.pitch = TextToInteger(CutField(bar, rest));
    font.pixelsPerInch = TextToInteger(CutField(bar, rest));
    const QString sizeText = CutField(bar, rest);
    const std::optional<qint32> height = scaled(TextToInteger(sizeText), font.pixelsPerInch, 72);
    // A size whose height does not fit is no size this font can have.
    if (!height || *height == std::numeric_limits<qint32>::min())
        badFontNumber(sizeText);
    font.height = -*height;

    // What is left is "|" and the style letters; the first letter is never read.
    auto isSet = [&rest](qsizetype at) { return at < rest.size() && rest[at] == u'y'; };
    font.bold = isSet(2);
    font.italic = isSet(3);
    font.underline = isSet(4);
    font.strikeOut = isSet(5);
}

} // namespace korvel
