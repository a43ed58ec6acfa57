// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/engine/Mutex.h"
#include "store/engine/TableData.h"

#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace korvel {

// The rows a select returned: references into a private table snapshot, in
// result order, decoded only when a cell is read.
class CaseFold;

class ResultSet
{
public:
    // A result of table rows: columns are fields of table.
    ResultSet(std::shared_ptr<const TableData> table, std::vector<int> fields,
              std::vector<std::uint32_t> records);
    // A one-row, one-column result (count (1)).
    ResultSet(QString column, QString value);

    int rowCount() const;
    int columnCount() const { return int(names_.size()); }
    const QString& columnName(int column) const { return names_[size_t(column)]; }
    int columnIndex(const QString& name) const; // case-insensitive; -1 when absent
    QString value(int row, int column) const;
    // The first row, in result order, whose text column starts with prefix
    // ignoring letter case (and «ё» against «е»); an empty prefix looks for
    // an empty value. -1 when there is none.
    int findPrefix(int column, const QString& prefix) const EXCLUDES(searchGuard_);
    // Makes beforehand what findPrefix() keeps of a text column, so the first
    // search on a large table does not wait for it.
    void prepareFindPrefix(int column) const;
    // The table version the rows come from (null for count (1)), and each
    // row's record and each column's field in it.
    const std::shared_ptr<const TableData>& table() const { return table_; }
    std::uint32_t record(int row) const { return records_[size_t(row)]; }
    int field(int column) const { return fields_[size_t(column)]; }

private:
    std::shared_ptr<const TableData> table_;
    std::vector<QString> names_;
    std::vector<int> fields_;
    std::vector<std::uint32_t> records_;
    std::shared_ptr<const void> prefixesOf(int field, const CaseFold& fold) const
        EXCLUDES(searchGuard_);
    int scanPrefixes(const void* prefixes, size_t from, const QByteArray& wanted, int field,
                     const CaseFold& fold) const;

    std::optional<QString> constant_;
    // What findPrefix() keeps of the searched column, made at its first call.
    mutable Mutex searchGuard_;
    mutable std::shared_ptr<const void> searchPrefixes_ GUARDED_BY(searchGuard_);
    mutable int searchField_ GUARDED_BY(searchGuard_) = -1;
    // the last folded text searched, and its row (-1: none)
    mutable QByteArray lastWanted_ GUARDED_BY(searchGuard_);
    mutable int lastFound_ GUARDED_BY(searchGuard_) = -1;
};

} // namespace korvel
