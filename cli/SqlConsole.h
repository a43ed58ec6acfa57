// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QTextStream>

class QIODevice;

namespace korvel {

class Connection;

// Runs dialect statements for korvel-sql: a query prints a header line of
// column names and its rows as tab-separated text; other statements print
// nothing. Returns false (after writing the store's error to `errors`) when
// the statement fails.
class SqlConsole
{
public:
    SqlConsole(Connection& connection, QTextStream& out, QTextStream& errors);

    bool run(const QString& statement);
    // The same, with a query's result written to output as CSV in the form of
    // Korvel's export (RFC 4180, UTF-8), the byte-order mark first when asked.
    // Values are written as stored: no apostrophe guards a formula.
    bool runCsv(const QString& statement, QIODevice& output, bool byteOrderMark);

    // A tab, a line break or a backslash inside a value is written as \t, \n or \\,
    // so every row stays on one line and splits cleanly at tabs.
    static QString escape(const QString& value);

private:
    Connection& connection_;
    QTextStream& out_;
    QTextStream& errors_;
};

} // namespace korvel
