// SPDX-License-Identifier: GPL-3.0-or-later
#include "prefs/FontText.h"

#include <QFontDatabase>
#include <cstdlib>
#include <limits>

namespace korvel {

qint32 MulDiv(qint32 a, qint32 b, qint32 c)
{
    if (c == 0)
        return -1;
    const qint64 product = static_cast<qint64>(a) * b;
    const qint64 absProduct = product < 0 ? -product : product;
    const qint64 absDivisor = c < 0 ? -static_cast<qint64>(c) : c;
    // floor(|p| / |c| + 1/2): halves go up in magnitude, i.e. away from zero.
    const qint64 magnitude = (2 * absProduct + absDivisor) / (2 * absDivisor);
    const qint64 result = (product < 0) != (c < 0) ? -magnitude : magnitude;
    if (result > std::numeric_limits<qint32>::max() || result < std::numeric_limits<qint32>::min())
        return -1;
    return static_cast<qint32>(result);
}

qint32 Font::size() const
{
    return -MulDiv(height, 72, pixelsPerInch);
}

void Font::setSize(qint32 points)
{
    height = -MulDiv(points, pixelsPerInch, 72);
}

QFont Font::toQFont() const
{
    QFont font(name);
    // A positive (cell) height is taken as the character height: its internal
    // leading is not known without the face's metrics, and is a pixel or two.
    const qint32 pixels = height < 0 ? -height : height;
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
    font.height = TextToInteger(CutField(bar, rest));
    font.name = CutField(bar, rest);
    font.pitch = TextToInteger(CutField(bar, rest));
    font.pixelsPerInch = TextToInteger(CutField(bar, rest));
    font.setSize(TextToInteger(CutField(bar, rest)));

    // What is left is "|" and the style letters; the first letter is never read.
    auto isSet = [&rest](qsizetype at) { return at < rest.size() && rest[at] == u'y'; };
    font.bold = isSet(2);
    font.italic = isSet(3);
    font.underline = isSet(4);
    font.strikeOut = isSet(5);
}

} // namespace korvel
