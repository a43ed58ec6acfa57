// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// One fuzz input as a statement: the tokenizer and parser must accept it or
// refuse it with a StoreError; an accepted statement is then run on a small
// catalogue in memory, and afterwards every table there still opens and a
// statement on one table leaves the rows of every other table as they were.

#include "FuzzCheck.h"
#include "store/engine/Connection.h"
#include "store/engine/MemoryFileSystem.h"
#include "store/engine/Query.h"
#include "store/engine/SqlStatement.h"
#include "store/engine/StoreError.h"

#include <QDate>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <variant>

namespace korvel::fuzz {

namespace sql_input {

// Tries one arbitrary statement against the store engine. sqlInput parses the bytes and stops if
// the parser refuses them; otherwise it builds a small catalogue, takes a snapshot of its rows
// with rowsOf, runs the statement and compares. Each call makes its own file system and
// connection, so no table carries over from one input to the next. A StoreError is an accepted
// answer to the statement under test, while a failed check aborts the process.
inline const QString Folder = QStringLiteral("/catalogue/");
inline const QString Discs = QStringLiteral("discs.dbf");

// Binds the names that makeCatalogue's statements use. The statement under test gets them as well,
// so it can work with bound text, text with a line break, a date and an empty date.
inline void addParameters(Query& query)
{
    query.addParameter(QStringLiteral("pn"), QStringLiteral("Альбом"));
    query.addParameter(QStringLiteral("pc"), QStringLiteral("строка 1\r\nстрока 2"));
    query.addParameter(QStringLiteral("pd"), QDate(2024, 12, 19));
    query.addParameter(QStringLiteral("pe"), QDate());
}

// Lets a StoreError through, and sqlInput does not catch it either, so a failure while building
// the catalogue is not mistaken for a refused input.
inline void exec(Connection& connection, const QString& statement)
{
    Query query(connection);
    query.addLine(statement);
    addParameters(query);
    query.execute();
}

// Leaves two live discs with different fields filled. The third is inserted and deleted again, so
// that statements meet a table that has already been through a delete.
inline void makeCatalogue(Connection& connection)
{
    exec(connection, QStringLiteral("create table discs.dbf (NAM char(100), TYP char(100), "
                                    "GEN char(100), OWN char(100), WHER char(100), DAT date, "
                                    "DAT2 date, COMM memo)"));
    exec(connection, QStringLiteral("insert into discs.dbf (NAM, TYP, OWN, DAT, COMM) "
                                    "values(:pn, 'CD', 'я', :pd, :pc)"));
    exec(connection, QStringLiteral("insert into discs.dbf (NAM, TYP, WHER, DAT2) "
                                    "values('Фильм', 'DVD', 'Пётр', :pe)"));
    exec(connection, QStringLiteral("insert into discs.dbf (NAM) values('b')"));
    exec(connection, QStringLiteral("delete from discs.dbf where NAM='b'"));
}

// nullopt means the table was refused, which differs from the empty list of a table without rows.
inline std::optional<QStringList> rowsOf(Connection& connection, const QString& table)
{
    Query query(connection);
    query.addLine(QStringLiteral("select * from ") + table);
    try {
        query.open();
    } catch (const StoreError&) {
        return std::nullopt;
    }
    QStringList cells;
    for (int r = 0; r < query.rowCount(); ++r) {
        for (int c = 0; c < query.columnCount(); ++c)
            cells << query.value(r, c);
        // Marks the end of a row in the flat list, so the same cells divided into rows differently
        // compare as unequal.
        cells << QStringLiteral("\n");
    }
    return cells;
}

} // namespace sql_input

inline void sqlInput(const std::uint8_t* data, std::size_t size)
{
    using namespace sql_input;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    std::optional<SqlStatement> statement;
    try {
        // The parsed form serves only to tell the kind of statement and its table; the query below
        // is given the text.
        statement = parseSql(text);
    } catch (const StoreError&) {
        return;
    }

    auto files = std::make_shared<MemoryFileSystem>();
    files->addFolder(Folder);
    Connection connection(files);
    connection.setConnectionText(Connection::connectionTextFor(Folder));
    connection.connect();
    makeCatalogue(connection);
    const std::optional<QStringList> discsBefore = rowsOf(connection, Discs);
    KORVEL_FUZZ_CHECK(discsBefore.has_value(), "the fuzz catalogue opens");

    Query query(connection);
    query.addLine(text);
    addParameters(query);
    const bool select = std::holds_alternative<SelectStatement>(*statement);
    try {
        if (select) {
            query.open();
            for (int r = 0; r < query.rowCount(); ++r) {
                // The values are dropped: reading every cell is the test.
                for (int c = 0; c < query.columnCount(); ++c)
                    query.value(r, c);
            }
            query.locatePrefix(QStringLiteral("NAM"), QStringLiteral("ф"));
        } else {
            query.execute();
        }
    } catch (const StoreError&) {
    }

    const QString target = std::visit([](const auto& s) { return s.table; }, *statement);
    // The names are listed after the statement has run, so a table it created is checked too.
    for (const QString& name : files->fileNames(Folder)) {
        if (!name.endsWith(QLatin1String(".dbf"), Qt::CaseInsensitive))
            continue;
        KORVEL_FUZZ_CHECK(rowsOf(connection, name).has_value(),
                          "every table opens after any statement");
    }
    // Holds even when the statement was refused halfway. Only a writing statement aimed at
    // discs.dbf is exempt, since it may rightly change those rows; a select is checked whatever
    // table it reads.
    if (select || target != Discs) {
        KORVEL_FUZZ_CHECK(rowsOf(connection, Discs) == discsBefore,
                          "a statement on another table leaves the catalogue's rows as they were");
    }
}

} // namespace korvel::fuzz
