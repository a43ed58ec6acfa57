#pragma once

#include <QDate>
#include <QString>
#include <optional>

namespace korvel {

// The system's short date format, widened to a four-digit year so that no date
// loses its century. The engine and the windows format and parse dates only
// through this helper, so both always agree on the text of a date.
class ShortDate
{
public:
    // The format in use: QLocale().dateFormat(QLocale::ShortFormat) with "yy"
    // widened to "yyyy". Tests may pin it with setFormatForTesting.
    static QString format();
    static QString toText(const QDate& date);        // an invalid date gives ""
    static std::optional<QDate> parse(const QString& text); // nullopt when not a date

    static void setFormatForTesting(const QString& format); // "" restores the locale's
};

} // namespace korvel
