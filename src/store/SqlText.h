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

// A date value: its short-date text, quoted.
inline QString quote(const QDate& date)
{
    return quote(ShortDate::toText(date));
}

} // namespace korvel::sql
