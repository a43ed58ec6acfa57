// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <cstddef>

// The catalogue's layout in one place: the table's columns with their types and
// lengths, and the grid's columns with their titles. A new column starts here,
// and the build names each place that must learn of it: the per-column tables
// are sized by the counts below and static_assert'ed against them (the grid's
// widths, the sort items, the import's synonyms), and the code that handles
// each column (the insert and update statements, the disc form) switches over
// Field with no default, which the build refuses when a case is missing
// (-Werror=switch). The filters' where lines are checked by a test: each names
// a column of the schema, and each column is filtered on or listed as not.
namespace korvel::schema {

enum class ColumnType { Char, Date, Memo };

struct TableColumn
{
    const char* name; // as stored in the table's header
    ColumnType type;
    int length; // characters of a Char column; 0 for the others
};

// The table's columns, in the order of the file.
enum class Field { Nam, Typ, Gen, Own, Wher, Dat, Dat2, Comm };

inline constexpr std::array TableColumns{
    TableColumn{"NAM", ColumnType::Char, 100},  TableColumn{"TYP", ColumnType::Char, 100},
    TableColumn{"GEN", ColumnType::Char, 100},  TableColumn{"OWN", ColumnType::Char, 100},
    TableColumn{"WHER", ColumnType::Char, 100}, TableColumn{"DAT", ColumnType::Date, 0},
    TableColumn{"DAT2", ColumnType::Date, 0},   TableColumn{"COMM", ColumnType::Memo, 0},
};
inline constexpr int TableColumnCount = static_cast<int>(TableColumns.size());
static_assert(static_cast<int>(Field::Comm) + 1 == TableColumnCount,
              "every table column has its Field");

// Every Field, in the table's order, for the code that handles each column.
inline constexpr std::array<Field, TableColumnCount> Fields = [] {
    std::array<Field, TableColumnCount> fields{};
    for (int i = 0; i < TableColumnCount; ++i)
        fields[static_cast<std::size_t>(i)] = static_cast<Field>(i);
    return fields;
}();

// A column's name as the table's header spells it ("NAM").
inline QString fieldName(Field field)
{
    return QString::fromLatin1(TableColumns[static_cast<std::size_t>(field)].name);
}

// The same name as the statements write it ("nam"); names match without regard to case.
inline QString sqlName(Field field)
{
    return fieldName(field).toLower();
}

// "(NAM char(100), ..., DAT date, DAT2 date, COMM memo)": the column part of
// the statement that creates a catalogue table.
inline QString createColumns()
{
    QStringList parts;
    for (const TableColumn& column : TableColumns) {
        const QString name = QString::fromLatin1(column.name);
        switch (column.type) {
        case ColumnType::Char:
            parts << name + QStringLiteral(" char(%1)").arg(column.length);
            break;
        case ColumnType::Date:
            parts << name + QStringLiteral(" date");
            break;
        case ColumnType::Memo:
            parts << name + QStringLiteral(" memo");
            break;
        }
    }
    return QLatin1Char('(') + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// "( NAM char(100), ..., COMM memo)": the same columns as «Создать» sends
// them, with a blank after the opening bracket.
inline QString newCatalogueColumns()
{
    return QStringLiteral("( ") + createColumns().mid(1);
}

// The grid: the row number, then every column but the comment.
struct GridColumn
{
    const char* field; // the table column shown; "NUM" is the row number, not a column
    const char* title; // the plain title (UTF-8)
    int widthDivisor;  // the design width: the grid's width x 100 div this
};

inline constexpr std::array GridColumns{
    GridColumn{"NUM", "#", 3056},          GridColumn{"NAM", "Название CD", 396},
    GridColumn{"TYP", "Тип", 1000},        GridColumn{"GEN", "Жанр", 1000},
    GridColumn{"OWN", "Владелец", 750},    GridColumn{"WHER", "У кого диск", 750},
    GridColumn{"DAT", "Дата записи", 917}, GridColumn{"DAT2", "Дата возврата", 917},
};
inline constexpr int GridColumnCount = static_cast<int>(GridColumns.size());
static_assert(GridColumnCount == TableColumnCount,
              "the grid shows the row number and every table column but the comment");

// Per-column tables are written as std::to_array({...}) and checked with this,
// so a table one entry short does not compile (a std::array<T, N> would fill
// the missing entries with zeros).
template <typename Table> constexpr bool coversGrid(const Table& table)
{
    return static_cast<int>(table.size()) == GridColumnCount;
}

} // namespace korvel::schema
