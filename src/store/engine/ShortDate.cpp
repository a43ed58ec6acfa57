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
    // "dd.MM.yyyy" made from the date's numbers: every date of a listing or
    // an export is written this way, where Qt's general formatting would
    // take much of the time. Years past 9999 or before 1, and other formats,
    // go to Qt.
    static const QString dayMonthYear = QStringLiteral("dd.MM.yyyy");
    int year = 0;
    int month = 0;
    int day = 0;
    date.getDate(&year, &month, &day);
    if (year < 1 || year > 9999 || format() != dayMonthYear)
        return date.toString(format());
    const auto digit = [](int n) { return QChar(u'0' + n % 10); };
    const QChar text[10] = {digit(day / 10),    digit(day),        u'.',
                            digit(month / 10),  digit(month),      u'.',
                            digit(year / 1000), digit(year / 100), digit(year / 10),
                            digit(year)};
    return QString(text, 10);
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
