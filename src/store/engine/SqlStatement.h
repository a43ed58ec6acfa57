// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/engine/DbfHeader.h"

#include <QString>
#include <optional>
#include <variant>
#include <vector>

namespace korvel {

// A value as written in a statement: a quoted literal, NULL or a :parameter.
struct SqlOperand
{
    enum class Kind { Literal, Null, Parameter };
    Kind kind = Kind::Null;
    QString text; // the literal's text, or the parameter's name
};

struct SqlCondition
{
    enum class Op { Equal, NotEqual, Less, IsNull };
    QString column;
    Op op = Op::Equal;
    SqlOperand operand; // unused by IsNull
};

// The conditions after "where", joined by "and": every one must hold.
using SqlConditions = std::vector<SqlCondition>;

struct SelectStatement
{
    enum class Shape { All, Distinct, Count };
    Shape shape = Shape::All;
    QString column; // the distinct column
    QString table;
    SqlConditions where; // none: every row
    std::optional<QString> orderBy;
};

struct InsertValuesStatement
{
    QString table;
    std::vector<QString> columns;
    // One list of values per row; each row as long as columns. Rows after the
    // first ("values(...), (...)") are appended by the same statement, so
    // they are stored together or not at all.
    std::vector<std::vector<SqlOperand>> rows;
};

struct InsertSelectStatement
{
    QString table;
    QString source;
};

// "update T set ... records '<list>' [where C]" rewrites only the rows named,
// as the delete below names them; otherwise where has at least one condition.
struct UpdateStatement
{
    QString table;
    std::vector<std::pair<QString, SqlOperand>> assignments;
    std::optional<SqlOperand> records;
    SqlConditions where;
};

// "records '<list>'" names rows by their record number, counted from 1 in
// file order as dBase counts them: numbers and runs ("1-5,9") separated by
// commas. A statement so addressed changes all the rows it names or none.
struct DeleteStatement
{
    QString table;
    std::optional<SqlOperand> records; // only these rows, each live and matching where
    SqlConditions where;               // none: delete * from T
};

// "recall from T records '<list>' [where C]": rows marked deleted live again,
// as they were; refused unless every row named is marked deleted and matches.
struct RecallStatement
{
    QString table;
    SqlOperand records;
    SqlConditions where;
};

struct CreateTableStatement
{
    QString table;
    std::vector<DbfField> fields;
    // "codepage from S": the new table takes table S's code page instead of cp1251.
    std::optional<QString> codePageFrom;
};

using SqlStatement =
    std::variant<SelectStatement, InsertValuesStatement, InsertSelectStatement, UpdateStatement,
                 DeleteStatement, RecallStatement, CreateTableStatement>;

// Parses one statement of Korvel's dialect; anything else throws StoreError
// quoting the statement.
SqlStatement parseSql(const QString& text);

} // namespace korvel
