// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A small catalogue made through the engine itself, and a reader's view of a
// folder, for the tests of crashes, damaged files and sharing (tests/store/
// and tests/store/engine/).

#include "store/engine/Connection.h"
#include "store/engine/FileSystem.h"
#include "store/engine/Query.h"
#include "store/engine/StoreError.h"

#include <QDate>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <optional>

namespace korvel::fixture {

inline const QString Discs = QStringLiteral("discs.dbf");
inline const QString DiscsMemo = QStringLiteral("discs.dbt");

inline QString folderOf(const QTemporaryDir& dir)
{
    return dir.path() + QLatin1Char('/');
}

inline void connectTo(Connection& connection, const QString& folder)
{
    connection.setConnectionText(Connection::connectionTextFor(folder));
    connection.connect();
}

// Runs a statement with the parameters the catalogue statements use.
inline void exec(Connection& connection, const QString& statement)
{
    Query query(connection);
    query.addLine(statement);
    query.addParameter(QStringLiteral("pd"), QDate(2024, 12, 19));
    query.addParameter(QStringLiteral("pc"), QStringLiteral("первая строка\r\nвторая строка"));
    query.addParameter(QStringLiteral("pl"), QString(3000, QChar(u'ж'))); // spans several blocks
    query.execute();
}

// The kind of the StoreError a statement fails with; nullopt when it runs.
inline std::optional<StoreError::Kind> failureOf(Connection& connection, const QString& statement)
{
    try {
        exec(connection, statement);
    } catch (const StoreError& error) {
        return error.kind();
    }
    return std::nullopt;
}

// discs.dbf in the current layout: three live rows (two with comments, one of
// them several memo blocks long) and a deleted one.
inline void makeCurrentCatalogue(Connection& c)
{
    exec(c, QStringLiteral("create table discs.dbf (NAM char(100), TYP char(100), GEN char(100), "
                           "OWN char(100), WHER char(100), DAT date, DAT2 date, COMM memo)"));
    exec(c, QStringLiteral("insert into discs.dbf (NAM, TYP, OWN, DAT, COMM) "
                           "values('Альбом', 'CD', 'я', :pd, :pc)"));
    exec(c,
         QStringLiteral("insert into discs.dbf (NAM, TYP, WHER) values('Фильм', 'DVD', 'Пётр')"));
    exec(c, QStringLiteral("insert into discs.dbf (NAM, COMM) values('Длинный', :pl)"));
    exec(c, QStringLiteral("insert into discs.dbf (NAM, COMM) values('Удалённый', 'старый')"));
    exec(c, QStringLiteral("delete from discs.dbf where NAM='Удалённый'"));
}

// A table as a reader sees it: the column names, then one line per row;
// "missing", or "refused: " and the error text.
inline QStringList readTable(Connection& connection, const QString& table)
{
    if (!connection.files().exists(connection.folder() + table))
        return {QStringLiteral("missing")};
    Query query(connection);
    query.addLine(QStringLiteral("select * from ") + table);
    try {
        query.open();
    } catch (const StoreError& error) {
        return {QStringLiteral("refused: ") + error.text()};
    }
    QStringList columns;
    for (int c = 0; c < query.columnCount(); ++c)
        columns << query.columnName(c);
    QStringList rows{columns.join(u'|')};
    for (int r = 0; r < query.rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < query.columnCount(); ++c)
            cells << query.value(r, c);
        rows << cells.join(u'|');
    }
    return rows;
}

inline QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

} // namespace korvel::fixture
