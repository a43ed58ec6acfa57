// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>
#include <QString>

#include "store/engine/ShortDate.h"

namespace korvel::sql {

// A text value as a quoted literal: Rock'n'Roll becomes 'Rock''n''Roll'.
// Values enter statements only through this (or as named parameters).
inline QString quote(const QString& value)
{
    QString doubled = value;
    doubled.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + doubled + QLatin1Char('\'');
}

// quote(value) appended to text, for statements of many values.
inline void appendQuoted(QString& text, const QString& value)
{
    text += QLatin1Char('\'');
    qsizetype from = 0;
    for (qsizetype at = value.indexOf(QLatin1Char('\'')); at >= 0;
         at = value.indexOf(QLatin1Char('\''), from)) {
        text += QStringView(value).mid(from, at + 1 - from);
        text += QLatin1Char('\'');
        from = at + 1;
    }
    text += QStringView(value).mid(from);
    text += QLatin1Char('\'');
}

// A date value: its short-date text, quoted.
inline QString quote(const QDate& date)
{
    return quote(ShortDate::toText(date));
}

} // namespace korvel::sql
