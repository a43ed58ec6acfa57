// A memo file belongs to the table of its base name. Making a new table must
// never take away the memo file of another table beside it.

#include "CatalogueFixture.h"

#include <gtest/gtest.h>

namespace korvel {
namespace {

using namespace hardening;

// Known fault of the engine (TableWriter::create): before making a table, it
// removes every memo file that MemoFile::find() reports for the new name as a
// leftover of nothing. But find() matches .dbt in any letter case and looks at
// the base name only, so a create of DISCS.DBF, discs.xyz or "discs.dbf" with
// more letters behind it (found by the fuzzer) beside discs.dbf removes
// discs.dbt, and every comment of discs.dbf is gone. Such a create must be
// refused (or the memo file left alone) while another table owns the memo.
TEST(MemoOwnership, DISABLED_ACreateNeverRemovesTheMemoFileOfAnotherTable)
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

} // namespace
} // namespace korvel
