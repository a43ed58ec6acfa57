// SPDX-License-Identifier: GPL-3.0-or-later
// A memo file belongs to the table of its base name. Making a new table must
// never take away the memo file of another table beside it.

#include "store/CatalogueFixture.h"

#include <gtest/gtest.h>

namespace korvel {
namespace {

using namespace fixture;

// TableWriter::create removes a memo file left behind by a table that is gone.
// MemoFile::find() matches .dbt in any letter case and by base name, so for a
// create of DISCS.DBF, discs.xyz or "discs.dbf" with more letters behind it
// (found by the fuzzer) beside discs.dbf it reports discs.dbt, and removing
// that took every comment of discs.dbf. Such a create is refused instead.
TEST(MemoOwnership, ACreateNeverRemovesTheMemoFileOfAnotherTable)
{
    for (const QString& name : {QStringLiteral("DISCS.DBF"), QStringLiteral("discs.xyz"),
                                QStringLiteral("Discs.Dbf"), QStringLiteral("discs.dbfx")}) {
        SCOPED_TRACE(name.toStdString());
        QTemporaryDir dir;
        Connection connection;
        connectTo(connection, folderOf(dir));
        makeCurrentCatalogue(connection);
        const QStringList rows = readTable(connection, Discs);
        const QByteArray memo = bytesOf(folderOf(dir) + DiscsMemo);

        try {
            exec(connection,
                 QStringLiteral("create table %1 (NAM char(100), COMM memo)").arg(name));
        } catch (const StoreError&) {
            // Refusing is one sound answer.
        }
        EXPECT_EQ(bytesOf(folderOf(dir) + DiscsMemo), memo);
        EXPECT_EQ(readTable(connection, Discs), rows);
    }
}

TEST(MemoOwnership, ACreateStillRemovesAMemoFileThatNoTableOwns)
{
    QTemporaryDir dir;
    Connection connection;
    connectTo(connection, folderOf(dir));
    writeBytes(folderOf(dir) + QStringLiteral("OLD.DBT"), QByteArray(512, '\0'));
    exec(connection, QStringLiteral("create table old.dbf (NAM char(100), COMM memo)"));
    EXPECT_FALSE(QFile::exists(folderOf(dir) + QStringLiteral("OLD.DBT")));
    exec(connection, QStringLiteral("insert into old.dbf (NAM, COMM) values('a', :pc)"));
    EXPECT_EQ(readTable(connection, QStringLiteral("old.dbf")).last(),
              QStringLiteral("a|первая строка\nвторая строка"));
}

} // namespace
} // namespace korvel
