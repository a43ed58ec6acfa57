// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>
#include <climits>
#include <cstdint>
#include <memory>
#include <vector>

namespace korvel {

class TableData;

// The distinct values of one character column among some records of a table
// version, told apart by the column's stored bytes without their padding
// (blanks and NULs pad alike). Many records are shared among a few threads;
// the values' numbers and first records are those of one pass in order.
struct ColumnValues
{
    std::vector<QByteArrayView> values; // each value once, trimmed, in the order first met
    std::vector<std::uint32_t> first;   // the first of the records given that holds each
    std::vector<std::uint32_t> valueOf; // of each record given, its value (when asked for)
};

ColumnValues distinctValues(const TableData& table, const std::vector<std::uint32_t>& records,
                            int field, bool withValueOf);

// The place of each live record of a version in the collation order of a
// character column (equal places for values the collator finds equal),
// indexed by record. Made once per version and column and kept while the
// version lives, so the title order of the view that is shown most costs one
// pass over the rows after the first.
std::shared_ptr<const std::vector<std::uint32_t>>
columnPlaces(const std::shared_ptr<const TableData>& table, int field);

// The day number of each record's date in a date column, indexed by record,
// NoDay for an empty or unreadable one. Made once per version and column and
// kept while the version lives, so that a filter or an order by a date
// compares numbers instead of reading dates.
constexpr std::int32_t NoDay = INT32_MIN;
std::shared_ptr<const std::vector<std::int32_t>>
columnDays(const std::shared_ptr<const TableData>& table, int field);

} // namespace korvel
