// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <variant>

namespace korvel {

class Connection;
class ResultSet;

// A statement on a connection, in the manner of a data-access query: its text
// is a list of lines (joined by CR LF when run), named parameters carry text or
// date values, open() runs a statement that returns rows and keeps a private
// snapshot of them, execute() runs one that returns none.
//
// Every failure (bad statement, missing or damaged file, file in use, value too
// long or not representable in the table's encoding) throws StoreError.
class Query
{
public:
    using ParameterValue = std::variant<QString, QDate>;

    explicit Query(Connection& connection);
    ~Query();

    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    Connection& connection() const { return *connection_; }

    // Statement text.
    void clearLines();
    void addLine(const QString& line);
    QStringList lines() const { return lines_; }
    QString text() const; // the lines joined by "\r\n"

    // Parameters by name (":pd" in the text is the parameter "pd").
    void clearParameters();
    void addParameter(const QString& name, const ParameterValue& value);

    // Running.
    void open(); // a select; replaces the snapshot, moves to the first row
    // The two halves of open(): select() reads the rows without changing the
    // query (so another thread may run it while this one still shows the old
    // rows), open(rows) then shows them as open() does.
    std::shared_ptr<const ResultSet> select() const;
    void open(std::shared_ptr<const ResultSet> rows);
    void close();   // drops the snapshot
    void execute(); // insert, update, delete, create table
    bool isOpen() const;

    // The open snapshot. Rows are numbered from 1 by position().
    int rowCount() const; // 0 when closed
    void first();
    void next();
    bool eof() const; // true past the last row, and when closed or empty
    QString
    field(const QString& name) const; // the current row's column as text; dates as ShortDate text
    int position() const;             // 1-based; -1 when there is no current row
    void moveTo(int position);
    // Moves to the first row, in result order, whose column starts with
    // prefix, ignoring case and taking «ё» for «е»; an empty prefix looks for
    // an empty value. False (and the current row unchanged) when there is none.
    bool locatePrefix(const QString& column, const QString& prefix);
    // Makes ready what locatePrefix() reads, so the first key typed is as quick as the rest.
    void preparePrefixSearch(const QString& column) const;

    // Random access for the grid: row from 0, column by index in the result.
    int columnCount() const;
    QString columnName(int column) const;
    int columnIndex(const QString& name) const; // -1 when the result has no such column
    QString value(int row, int column) const;
    // The open snapshot's rows themselves (null when closed), for readers
    // that work on the stored bytes.
    std::shared_ptr<const ResultSet> result() const { return result_; }

    // Called after open(), close(), every move of the current row, and execute().
    // The main window refreshes its status bar and grid from here.
    enum class Event { Opened, Closed, Moved, Executed };
    void setObserver(std::function<void(Event)> observer) { observer_ = std::move(observer); }

private:
    void notify(Event event) const;

    Connection* connection_;
    QStringList lines_;
    std::vector<std::pair<QString, ParameterValue>> parameters_;
    std::shared_ptr<const ResultSet> result_;
    int current_ = -1; // 0-based index into the result, -1 when none
    std::function<void(Event)> observer_;
};

} // namespace korvel
