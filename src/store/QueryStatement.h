// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

#include "store/engine/Query.h"

namespace korvel {

// A query's statement replaced in one step: the query is closed, its lines and
// parameters cleared, the new lines (and parameters) put in, and the statement
// opened (rows) or executed (no rows). Every failure throws StoreError; a
// failed open leaves the query closed.
using StatementParameters = std::vector<std::pair<QString, Query::ParameterValue>>;

void setStatement(Query& query, const QStringList& lines,
                  const StatementParameters& parameters = {});

void openStatement(Query& query, const QString& statement);
void openStatement(Query& query, const QStringList& lines,
                   const StatementParameters& parameters = {});

void executeStatement(Query& query, const QString& statement);
void executeStatement(Query& query, const QStringList& lines);

} // namespace korvel
