// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/engine/Query.h"

#include "store/engine/Connection.h"
#include "store/engine/ResultSet.h"
#include "store/engine/StatementRunner.h"

namespace korvel {

Query::Query(Connection& connection) : connection_(&connection) {}

Query::~Query() = default;

void Query::clearLines()
{
    lines_.clear();
}

void Query::addLine(const QString& line)
{
    lines_.append(line);
}

QString Query::text() const
{
    return lines_.join(QStringLiteral("\r\n"));
}

void Query::clearParameters()
{
    parameters_.clear();
}

void Query::addParameter(const QString& name, const ParameterValue& value)
{
    QString bare = name.startsWith(QLatin1Char(':')) ? name.mid(1) : name;
    for (auto& [existing, stored] : parameters_) {
        if (existing.compare(bare, Qt::CaseInsensitive) == 0) {
            stored = value;
            return;
        }
    }
    parameters_.emplace_back(std::move(bare), value);
}

void Query::open()
{
    // The query lets go of its old rows before the new ones are read, and a
    // table that changed loses its kept version before it is read again
    // (TableSnapshots::kept), so the old and the new version of a large table
    // are held at once only while someone else still holds the old rows. A
    // failed open leaves the query closed. A caller that must go on showing
    // the old rows meanwhile reads with select() and shows them with
    // open(rows), holding both for that while.
    result_.reset();
    current_ = -1;
    result_ = StatementRunner(*connection_, parameters_).select(text());
    current_ = result_->rowCount() > 0 ? 0 : -1;
    notify(Event::Opened);
}

std::shared_ptr<const ResultSet> Query::select() const
{
    return StatementRunner(*connection_, parameters_).select(text());
}

void Query::open(std::shared_ptr<const ResultSet> rows)
{
    result_ = std::move(rows);
    current_ = result_ && result_->rowCount() > 0 ? 0 : -1;
    notify(Event::Opened);
}

void Query::close()
{
    result_.reset();
    current_ = -1;
    notify(Event::Closed);
}

void Query::execute()
{
    StatementRunner(*connection_, parameters_).execute(text());
    notify(Event::Executed);
}

bool Query::isOpen() const
{
    return result_ != nullptr;
}

int Query::rowCount() const
{
    return result_ ? result_->rowCount() : 0;
}

void Query::first()
{
    current_ = rowCount() > 0 ? 0 : -1;
    notify(Event::Moved);
}

void Query::next()
{
    if (current_ >= 0 && current_ < rowCount())
        ++current_;
    notify(Event::Moved);
}

bool Query::eof() const
{
    return current_ < 0 || current_ >= rowCount();
}

QString Query::field(const QString& name) const
{
    if (eof())
        return {};
    return result_->value(current_, result_->columnIndex(name));
}

int Query::position() const
{
    return eof() ? -1 : current_ + 1;
}

void Query::moveTo(int position)
{
    if (position >= 1 && position <= rowCount())
        current_ = position - 1;
    notify(Event::Moved);
}

bool Query::locatePrefix(const QString& column, const QString& prefix)
{
    if (!result_)
        return false;
    const int row = result_->findPrefix(result_->columnIndex(column), prefix);
    if (row < 0)
        return false;
    current_ = row;
    notify(Event::Moved);
    return true;
}

void Query::preparePrefixSearch(const QString& column) const
{
    if (result_)
        result_->prepareFindPrefix(result_->columnIndex(column));
}

int Query::columnCount() const
{
    return result_ ? result_->columnCount() : 0;
}

QString Query::columnName(int column) const
{
    if (!result_ || column < 0 || column >= result_->columnCount())
        return {};
    return result_->columnName(column);
}

int Query::columnIndex(const QString& name) const
{
    return result_ ? result_->columnIndex(name) : -1;
}

QString Query::value(int row, int column) const
{
    return result_ ? result_->value(row, column) : QString();
}

void Query::notify(Event event) const
{
    if (observer_)
        observer_(event);
}

} // namespace korvel
