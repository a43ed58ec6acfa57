// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/CatalogueFileNames.h"

#include <gtest/gtest.h>

#include "store/engine/MemoryFileSystem.h"

using namespace korvel;
using namespace korvel::catalogue_names;

TEST(CatalogueFileNames, SplitsFolderFromFileName)
{
    // The folder keeps its closing slash, so folder and fileName joined give back the path that
    // was split.
    const SplitPath p = split(QStringLiteral("/home/анна/my discs/my discs.dbf"));
    EXPECT_EQ(p.folder, QStringLiteral("/home/анна/my discs/"));
    EXPECT_EQ(p.fileName, QStringLiteral("my discs.dbf"));
    // A bare name has no folder part. QString() equals any empty string, so this does not tell a
    // null one from an empty one.
    EXPECT_EQ(split(QStringLiteral("discs.dbf")).folder, QString());
}

TEST(CatalogueFileNames, BlanksBecomeUnderscoresInTheNameOnly)
{
    // The folder holds a blank as well, but only the file name is put through underscored.
    const SplitPath p = split(QStringLiteral("/my cds/my new discs.dbf"));
    EXPECT_TRUE(hasBlank(p.fileName));
    EXPECT_EQ(underscored(p.fileName), QStringLiteral("my_new_discs.dbf"));
    EXPECT_FALSE(hasBlank(QStringLiteral("discs.dbf")));
}

TEST(CatalogueFileNames, EveryWhiteSpaceCountsAsABlank)
{
    // A tab or a line break in a file name would otherwise reach the statements
    // bare and split the table name: "x.dbf<TAB>where<TAB>nam<>''".
    const QString name = QStringLiteral("x.dbf\twhere\tnam<>''\r\nновый\u00A0диск.dbf");
    EXPECT_TRUE(hasBlank(name));
    // Blanks are replaced one for one and runs are not merged: "\r\n" gives two underscores. The
    // no-break space U+00A0 counts too.
    EXPECT_EQ(underscored(name), QStringLiteral("x.dbf_where_nam<>''__новый_диск.dbf"));
    EXPECT_FALSE(hasBlank(underscored(name)));
}

TEST(CatalogueFileNames, MemoTakesTheLetterCaseOfTheTableExtension)
{
    struct Case
    {
        const char* table;
        const char* memo;
    };
    // The case is followed letter by letter, the last extension alone is swapped, and a name
    // without one gets ".dbt" added.
    const Case cases[] = {
        {"discs.dbf", "discs.dbt"},       {"DISCS.DBF", "DISCS.DBT"}, {"Discs.Dbf", "Discs.Dbt"},
        {"my.discs.DBF", "my.discs.DBT"}, {"discs", "discs.dbt"},     {"диски.dbf", "диски.dbt"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(memoNameFor(QString::fromUtf8(c.table)), QString::fromUtf8(c.memo)) << c.table;
}

TEST(CatalogueFileNames, FindsTheMemoInAnyLetterCase)
{
    MemoryFileSystem files;
    files.addFolder(QStringLiteral("/c/"));
    files.put(QStringLiteral("/c/a.dbf"), "x");
    files.put(QStringLiteral("/c/a.DBT"), "m");
    // A near miss: this name begins like a.dbf but must not be taken for its memo.
    files.put(QStringLiteral("/c/ab.dbt"), "m");
    files.put(QStringLiteral("/c/b.dbf"), "x");
    EXPECT_EQ(existingMemo(files, QStringLiteral("/c/"), QStringLiteral("a.dbf")),
              QStringLiteral("a.DBT"));
    EXPECT_EQ(existingMemo(files, QStringLiteral("/c/"), QStringLiteral("b.dbf")), QString());
    // With a.DBT and a.dbt both present, the one in the table's own letter case wins.
    files.put(QStringLiteral("/c/a.dbt"), "m");
    EXPECT_EQ(existingMemo(files, QStringLiteral("/c/"), QStringLiteral("a.dbf")),
              QStringLiteral("a.dbt"));
}
