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

namespace {

// "dd.MM.yyyy" read straight from its ten characters: the form every date the
// program writes into a statement takes, tens of thousands in one import,
// where the general parser would spend most of the insert's time. Anything
// else (one-digit days, a sign, a day that does not exist) goes to Qt's
// parser, which decides as it always has.
std::optional<QDate> parseDayMonthYear(QStringView text)
{
    if (text.size() != 10 || text[2] != u'.' || text[5] != u'.')
        return std::nullopt;
    const auto number = [&](qsizetype from, qsizetype count, bool& ok) {
        int n = 0;
        for (qsizetype i = from; i < from + count; ++i) {
            const char16_t c = text[i].unicode();
            ok = ok && c >= u'0' && c <= u'9';
            n = n * 10 + (c - u'0');
        }
        return n;
    };
    bool ok = true;
    const int day = number(0, 2, ok);
    const int month = number(3, 2, ok);
    const int year = number(6, 4, ok);
    const QDate date(year, month, day);
    if (!ok || !date.isValid())
        return std::nullopt; // Qt's parser has the last word on anything odd
    return date;
}

} // namespace

std::optional<QDate> ShortDate::parse(const QString& text)
{
    static const QString dayMonthYear = QStringLiteral("dd.MM.yyyy");
    const QStringView trimmed = QStringView(text).trimmed();
    if (format() == dayMonthYear) {
        if (const std::optional<QDate> date = parseDayMonthYear(trimmed))
            return date;
    }
    const QDate date = QDate::fromString(trimmed.toString(), format());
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
