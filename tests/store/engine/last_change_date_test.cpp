// SPDX-License-Identifier: GPL-3.0-or-later
// The date of the last change that a table's header records (bytes 1-3:
// year since 1900, month, day) comes from the connection's clock, so the
// program's own clock decides it and a test can choose the day.

#include "store/engine/Connection.h"
#include "store/engine/MemoryFileSystem.h"
#include "store/engine/Query.h"

#include <QDate>
#include <gtest/gtest.h>

namespace korvel {
namespace {

QDate headerDate(const QByteArray& table)
{
    return {1900 + uchar(table.at(1)), uchar(table.at(2)), uchar(table.at(3))};
}

void run(Connection& connection, const QString& statement)
{
    Query query(connection);
    query.addLine(statement);
    query.execute();
}

TEST(LastChangeDate, AnInsertRecordsTheDayOfTheConnectionsClock)
{
    const auto files = std::make_shared<MemoryFileSystem>();
    files->addFolder(QStringLiteral("/db"));
    Connection connection(files);
    connection.setFolder(QStringLiteral("/db/"));
    QDate today(2031, 3, 4);
    connection.setToday([&today] { return today; });
    run(connection, QStringLiteral("create table t.dbf (NAM char(10), COMM memo)"));

    run(connection, QStringLiteral("insert into t.dbf (NAM) values('a')"));
    EXPECT_EQ(headerDate(files->contents(QStringLiteral("/db/t.dbf"))), today);

    today = QDate(1999, 12, 31);
    run(connection, QStringLiteral("insert into t.dbf (NAM, COMM) values('b', 'c')"));
    EXPECT_EQ(headerDate(files->contents(QStringLiteral("/db/t.dbf"))), today);
}

TEST(LastChangeDate, ACreatedTableIsDatedByTheConnectionsClock)
{
    const auto files = std::make_shared<MemoryFileSystem>();
    files->addFolder(QStringLiteral("/db"));
    Connection connection(files);
    connection.setFolder(QStringLiteral("/db/"));
    const QDate today(2031, 3, 4);
    connection.setToday([&today] { return today; });

    run(connection, QStringLiteral("create table t.dbf (NAM char(10), COMM memo)"));
    EXPECT_EQ(headerDate(files->contents(QStringLiteral("/db/t.dbf"))), today);
}

} // namespace
} // namespace korvel
