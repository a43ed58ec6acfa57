// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/engine/ShortDate.h"

#include <QLocale>

namespace korvel {

namespace {

QString& pinnedFormat()
{
    static QString format;
    return format;
}

} // namespace

QString ShortDate::withFourDigitYear(QString format)
{
    if (format.contains(QLatin1String("yyyy")))
        return format;
    const qsizetype at = format.indexOf(QLatin1String("yy"));
    if (at >= 0)
        format.replace(at, 2, QStringLiteral("yyyy"));
    return format;
}

QLocale programLocale()
{
    return QLocale(QLocale::Russian, QLocale::Russia);
}

QString ShortDate::format()
{
    if (!pinnedFormat().isEmpty())
        return pinnedFormat();
    static const QString format =
        withFourDigitYear(programLocale().dateFormat(QLocale::ShortFormat));
    return format;
}

QString ShortDate::toText(const QDate& date)
{
    if (!date.isValid())
        return {};
    return date.toString(format());
}

std::optional<QDate> ShortDate::parse(const QString& text)
{
    const QDate date = QDate::fromString(text.trimmed(), format());
    if (!date.isValid())
        return std::nullopt;
    return date;
}

QString ShortDate::readerPattern()
{
    QString pattern = format();
    pattern.replace(u'd', u'Д').replace(u'M', u'М').replace(u'y', u'Г');
    return pattern;
}

void ShortDate::setFormatForTesting(const QString& format)
{
    pinnedFormat() = format;
}

} // namespace korvel
