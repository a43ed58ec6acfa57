// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>
#include <QLocale>
#include <QString>
#include <optional>

namespace korvel {

// Korvel's locale: Russian, like every text of the program, whatever the
// machine is set to. The program makes it the default once at start, so that
// the date editors, their calendars and the file dialog speak it too.
QLocale programLocale();

// The short date format of the program's locale, widened to a four-digit year
// so that no date loses its century: dd.MM.yyyy. The engine and the windows
// format and parse dates only through this helper, so both always agree on the
// text of a date, and a text written on one machine means the same date on
// every other.
class ShortDate
{
public:
    // programLocale().dateFormat(QLocale::ShortFormat) with "yy" widened to
    // "yyyy". Tests may pin it with setFormatForTesting.
    static QString format();
    static QString toText(const QDate& date);               // an invalid date gives ""
    static std::optional<QDate> parse(const QString& text); // nullopt when not a date
    // The format as a Russian reader writes it in a hint: "ДД.ММ.ГГГГ".
    static QString readerPattern();
    // The locale's short format with its year widened to four digits
    // ("dd.MM.yy" gives "dd.MM.yyyy"), so that no date loses its century.
    static QString withFourDigitYear(QString format);

    static void setFormatForTesting(const QString& format); // "" restores the locale's
};

} // namespace korvel
