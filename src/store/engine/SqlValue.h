// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>
#include <QString>

namespace korvel {

// A value as a statement gives it: a quoted text, a date parameter, or NULL.
struct SqlValue
{
    enum class Kind { Null, Text, Date };

    Kind kind = Kind::Null;
    QString text;
    QDate date;

    static SqlValue null() { return {}; }
    static SqlValue ofText(QString text) { return {Kind::Text, std::move(text), {}}; }
    static SqlValue ofDate(QDate date) { return {Kind::Date, {}, date}; }
};

} // namespace korvel
