// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// One fuzz input as a catalogue table with its memo file: the bytes before
// MemoSeparator are t.dbf, the bytes after it t.dbt (no separator: no memo
// file). Both go into an in-memory folder; the engine must read every row or
// refuse with a StoreError, never change a file while reading, and a write it
// accepts must add exactly the row it was given and change no other row.

#include "FuzzCheck.h"
#include "store/engine/Connection.h"
#include "store/engine/DbfLayout.h"
#include "store/engine/MemoryFileSystem.h"
#include "store/engine/Query.h"
#include "store/engine/StoreError.h"
#include "store/engine/TableData.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace korvel::fuzz {

inline const QByteArray MemoSeparator = QByteArrayLiteral("\n--korvel-memo--\n");

namespace table_input {

inline const QString Folder = QStringLiteral("/catalogue/");
inline const QString Table = QStringLiteral("t.dbf");
inline const QString NewValue = QStringLiteral("fz-new-row");
inline const QString NewMemo = QStringLiteral("fz memo\r\nline 2");

using Rows = std::vector<QStringList>;

// Every live row of the table, every column as text; nullopt when refused.
inline std::optional<Rows> readAll(Connection& connection)
{
    Query query(connection);
    query.addLine(QStringLiteral("select * from ") + Table);
    try {
        query.open();
    } catch (const StoreError&) {
        return std::nullopt;
    }
    Rows rows;
    for (int r = 0; r < query.rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < query.columnCount(); ++c)
            row << query.value(r, c);
        rows.push_back(row);
    }
    // The cursor walk the windows use must agree with random access.
    int walked = 0;
    for (query.first(); !query.eof(); query.next())
        ++walked;
    KORVEL_FUZZ_CHECK(walked == int(rows.size()), "first/next/eof walks every row");
    return rows;
}

// A column the statement text can name, of the given type; -1 when none.
inline int columnOfType(const DbfHeader& header, char type)
{
    static const QRegularExpression plainName(QStringLiteral("^[A-Z_][A-Z0-9_]*$"));
    for (size_t f = 0; f < header.fields.size(); ++f) {
        const DbfField& field = header.fields[f];
        if (field.type == type && plainName.match(field.name).hasMatch() &&
            (type != dbf::TypeChar || field.length >= NewValue.size()))
            return int(f);
    }
    return -1;
}

// A memo entry in the dBase III layout runs to its 0x1A mark; one that has
// none (a damaged memo file) runs to the end of the file, so it reads longer
// once a new entry is appended behind it. Only such a growth is let pass.
inline bool sameRow(const QStringList& before, const QStringList& after, const DbfHeader& header)
{
    for (qsizetype c = 0; c < before.size(); ++c) {
        const bool memo = header.fields[size_t(c)].type == dbf::TypeMemo;
        if (before[c] != after[c] && !(memo && after[c].startsWith(before[c])))
            return false;
    }
    return true;
}

inline bool run(Connection& connection, const QString& statement)
{
    Query query(connection);
    query.addLine(statement);
    query.addParameter(QStringLiteral("pn"), NewValue);
    query.addParameter(QStringLiteral("pc"), NewMemo);
    try {
        query.execute();
        return true;
    } catch (const StoreError&) {
        return false;
    }
}

} // namespace table_input

inline void tableFilesInput(const std::uint8_t* data, std::size_t size)
{
    using namespace table_input;
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype cut = input.indexOf(MemoSeparator);
    const QByteArray table = cut < 0 ? input : input.left(cut);
    const QByteArray memo = cut < 0 ? QByteArray() : input.mid(cut + MemoSeparator.size());

    auto files = std::make_shared<MemoryFileSystem>();
    files->addFolder(Folder);
    files->put(Folder + Table, table);
    if (cut >= 0)
        files->put(Folder + QStringLiteral("t.dbt"), memo);
    const auto unchanged = [&] {
        return files->contents(Folder + Table) == table &&
               (cut < 0 || files->contents(Folder + QStringLiteral("t.dbt")) == memo);
    };

    Connection connection(files);
    connection.setConnectionText(Connection::connectionTextFor(Folder));
    connection.connect();
    const std::optional<Rows> before = readAll(connection);
    KORVEL_FUZZ_CHECK(unchanged(), "reading a table changes no file");
    if (!before)
        return;

    const DbfHeader header = TableData::load(*files, Folder + Table)->header();
    const int text = columnOfType(header, dbf::TypeChar);
    if (text < 0)
        return;
    const int comment = columnOfType(header, dbf::TypeMemo);
    const QString textName = header.fields[size_t(text)].name;
    QString insert = QStringLiteral("insert into %1 (%2").arg(Table, textName);
    QString values = QStringLiteral(") values(:pn");
    if (comment >= 0) {
        insert += QStringLiteral(", ") + header.fields[size_t(comment)].name;
        values += QStringLiteral(", :pc");
    }
    if (!run(connection, insert + values + QStringLiteral(")"))) {
        KORVEL_FUZZ_CHECK(unchanged(), "a refused insert changes no file");
        return;
    }
    const std::optional<Rows> after = readAll(connection);
    KORVEL_FUZZ_CHECK(after.has_value(), "a table opens after an insert it accepted");
    if (after->size() != before->size() + 1)
        std::fprintf(stderr, "%zu rows before the insert, %zu after\n", before->size(),
                     after->size());
    KORVEL_FUZZ_CHECK(after->size() == before->size() + 1, "an insert adds exactly one row");
    for (size_t r = 0; r < before->size(); ++r) {
        const bool same = sameRow((*before)[r], (*after)[r], header);
        if (!same) {
            std::fprintf(stderr, "row %zu was:\n  %s\nis now:\n  %s\n", r + 1,
                         qPrintable((*before)[r].join(QStringLiteral("|"))),
                         qPrintable((*after)[r].join(QStringLiteral("|"))));
        }
        KORVEL_FUZZ_CHECK(same, "an insert changes no earlier row");
    }
    const QStringList& added = after->back();
    KORVEL_FUZZ_CHECK(added[text] == NewValue, "the inserted text reads back");
    if (comment >= 0)
        KORVEL_FUZZ_CHECK(added[comment] == QString(NewMemo).replace(u'\r', QString()),
                          "the inserted comment reads back, its CR LF as LF");

    const QString remove = QStringLiteral("delete from %1 where %2=:pn").arg(Table, textName);
    const bool removed = run(connection, remove);
    KORVEL_FUZZ_CHECK(removed, "a row just inserted can be deleted");
    const std::optional<Rows> last = readAll(connection);
    KORVEL_FUZZ_CHECK(last.has_value(), "a table opens after a delete");
    size_t kept = 0;
    for (const QStringList& row : *before)
        kept += row[text] != NewValue ? 1 : 0;
    KORVEL_FUZZ_CHECK(last->size() == kept, "a delete removes only the rows it names");
}

} // namespace korvel::fuzz
