// SPDX-License-Identifier: GPL-3.0-or-later
#include "info/InfoText.h"

#include <QRegularExpression>
#include <QStringDecoder>

#include "store/Cp1251Text.h"

namespace korvel {

namespace {

// Turns downloaded bytes into lines: strict UTF-8 first, the fallback code page on any error, then
// splitting.
QString decodeInfoText(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        return decodeCp1251(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

} // namespace

QStringList infoTextLines(const QByteArray& bytes)
{
    const QString text = decodeInfoText(bytes);
    if (text.isEmpty())
        return {};
    // CR LF comes first in the pattern, so that it counts as one break and not two.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    QStringList lines = text.split(lineBreak);
    // "a\n" splits into "a" and an empty string, which is dropped.
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace korvel
