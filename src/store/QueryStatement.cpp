// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/QueryStatement.h"

namespace korvel {

// Loads a statement into a reused query and runs it. The open and execute forms both pass through
// setStatement, so nothing of the previous statement stays behind.
void setStatement(Query& query, const QStringList& lines, const StatementParameters& parameters)
{
    query.close();
    query.clearLines();
    for (const QString& line : lines)
        query.addLine(line);
    query.clearParameters();
    for (const auto& [name, value] : parameters)
        query.addParameter(name, value);
}

void openStatement(Query& query, const QString& statement)
{
    // The list selects the other overload; a bare string would call this function again.
    openStatement(query, QStringList{statement});
}

void openStatement(Query& query, const QStringList& lines, const StatementParameters& parameters)
{
    setStatement(query, lines, parameters);
    query.open();
}

void executeStatement(Query& query, const QString& statement)
{
    executeStatement(query, QStringList{statement});
}

void executeStatement(Query& query, const QStringList& lines)
{
    // Passing no parameters still clears those of an earlier statement.
    setStatement(query, lines);
    query.execute();
}

} // namespace korvel
