// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/engine/Query.h"

#include <QString>
#include <memory>
#include <utility>
#include <vector>

namespace korvel {

class Connection;
class ResultSet;

using QueryParameters = std::vector<std::pair<QString, Query::ParameterValue>>;

// Parses a statement of Korvel's dialect and runs it on the tables of a
// connection's folder, each under its advisory lock for the statement's length.
class StatementRunner
{
public:
    StatementRunner(Connection& connection, const QueryParameters& parameters);

    std::shared_ptr<const ResultSet> select(const QString& text);
    void execute(const QString& text);

private:
    Connection& connection_;
    const QueryParameters& parameters_;
};

} // namespace korvel
