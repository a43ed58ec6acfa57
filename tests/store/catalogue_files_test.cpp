// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/CatalogueFiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "store/CatalogueFileNames.h"
#include "store/CatalogueSchema.h"
#include "store/SettingsFile.h"
#include "store/engine/Connection.h"
#include "store/engine/FaultyFileSystem.h"
#include "store/engine/FileSystem.h"
#include "store/engine/Query.h"
#include "store/engine/StoreError.h"

using namespace korvel;

namespace {

// Gives a test its own temporary folder on the real file system. The helpers write and read on
// connections of their own, so what titles() returns comes from the files and not from anything
// the shared connection still holds.
class CatalogueFilesTest : public ::testing::Test
{
protected:
    // Ends in a slash because the tests append file names to it directly.
    QString dir() const { return temp.path() + QLatin1Char('/'); }

    // A catalogue with the given titles, made and filled on its own connection.
    // A name with blanks is given by renaming the pair, as a user would.
    void makeCatalogue(const QString& table, const QStringList& titles)
    {
        const QString made = QString(table).replace(QLatin1Char(' '), QLatin1Char('-'));
        catalogue_files::create(connection, dir(), made);
        Connection writer(files);
        writer.setConnectionText(Connection::connectionTextFor(dir()));
        writer.connect();
        for (const QString& title : titles) {
            // The title goes into the statement as it stands, so it must not hold an apostrophe,
            // which would end the literal early.
            Query insert(writer);
            insert.addLine(QStringLiteral("insert into ") + made +
                           QStringLiteral(" (nam, comm) values('") + title +
                           QStringLiteral("', 'note')"));
            insert.execute();
        }
        // The writer lets go of the table before the files are renamed under it.
        writer.disconnect();
        if (made != table) {
            // Both halves of the pair must move together. QFile::rename does not overwrite, so the
            // wanted names have to be free.
            const QString memo = catalogue_names::memoNameFor(made);
            QFile::rename(dir() + made, dir() + table);
            QFile::rename(dir() + memo, dir() + catalogue_names::memoNameFor(table));
        }
    }

    // Opens the table the way the main data set does, on a new connection, and gives rows as
    // "Alpha/note". The comment is included so that a test sees it travel with its title.
    QStringList titles(const QString& table)
    {
        Connection reader(files);
        Query query(reader);
        catalogue_files::openMain(reader, query, dir(), table);
        QStringList result;
        for (query.first(); !query.eof(); query.next())
            result << query.field(QStringLiteral("NAM")) + QLatin1Char('/') +
                          query.field(QStringLiteral("COMM"));
        return result;
    }

    // Folders are left out and the order is fixed by name, so a test can compare the whole list
    // and notice a stray file.
    QStringList names() const { return QDir(temp.path()).entryList(QDir::Files, QDir::Name); }

    QTemporaryDir temp;
    std::shared_ptr<FileSystem> files = std::make_shared<RealFileSystem>();
    // Built from files, so it must be declared after it: members are initialised in the order of
    // declaration. It is also destroyed before temp removes the folder.
    Connection connection{files};
};

TEST_F(CatalogueFilesTest, CreateMakesAnEmptyTableOfTheSchemaColumnsThatOpensInTheMainDataSet)
{
    catalogue_files::create(connection, dir(), QStringLiteral("discs.dbf"));
    // The memo file is there from the start, before any disc has a comment.
    EXPECT_EQ(names(), (QStringList{QStringLiteral("discs.dbf"), QStringLiteral("discs.dbt")}));

    Query main(connection);
    catalogue_files::openMain(connection, main, dir(), QStringLiteral("discs.dbf"));
    EXPECT_EQ(connection.folder(), dir());
    ASSERT_TRUE(main.isOpen());
    EXPECT_EQ(main.rowCount(), 0);
    // An assertion, not an expectation, because the loop below asks for a column at each index up
    // to this count.
    ASSERT_EQ(main.columnCount(), schema::TableColumnCount);
    for (int i = 0; i < schema::TableColumnCount; ++i)
        EXPECT_EQ(main.columnName(i), QString::fromLatin1(schema::TableColumns[i].name));
}

TEST_F(CatalogueFilesTest, RenameMovesTheTableAndItsMemoInTheTablesLetterCase)
{
    struct Case
    {
        QString from, to, memoAfter;
    };
    for (const Case& c : {Case{"my discs.dbf", "my_discs.dbf", "my_discs.dbt"},
                          Case{"OLD ONE.DBF", "OLD_ONE.DBF", "OLD_ONE.DBT"}}) {
        SCOPED_TRACE(c.from.toStdString());
        makeCatalogue(c.from, {QStringLiteral("Alpha")});
        // The last argument says whether an existing target may be replaced. Nothing stands under
        // the new name here, so false is enough.
        catalogue_files::renameQuietly(*files, dir(), c.from, c.to, false);
        // The full list also proves that nothing stayed behind under the old names.
        EXPECT_EQ(names(), (QStringList{c.to, c.memoAfter}));
        EXPECT_EQ(titles(c.to), QStringList{QStringLiteral("Alpha/note")});
        // The pair is removed so that the next round's list of names holds its own files alone.
        QFile::remove(dir() + c.to);
        QFile::remove(dir() + c.memoAfter);
    }
}

TEST_F(CatalogueFilesTest, RenameOntoAnExistingPairReplacesItOnlyWhenAsked)
{
    makeCatalogue(QStringLiteral("a b.dbf"), {QStringLiteral("Chosen")});
    makeCatalogue(QStringLiteral("a_b.dbf"), {QStringLiteral("Old")});
    // An old memo with an extension of another letter case must go too, or it would be the one
    // found.
    QFile::rename(dir() + QStringLiteral("a_b.dbt"), dir() + QStringLiteral("a_b.DBT"));

    catalogue_files::renameQuietly(*files, dir(), QStringLiteral("a b.dbf"),
                                   QStringLiteral("a_b.dbf"), true);
    EXPECT_EQ(names(), (QStringList{QStringLiteral("a_b.dbf"), QStringLiteral("a_b.dbt")}));
    EXPECT_EQ(titles(QStringLiteral("a_b.dbf")), QStringList{QStringLiteral("Chosen/note")});
}

TEST_F(CatalogueFilesTest, CopyTakesThePairAndDropsAReplacedMemoOfAnotherCase)
{
    makeCatalogue(QStringLiteral("src.dbf"), {QStringLiteral("One"), QStringLiteral("Two")});
    makeCatalogue(QStringLiteral("dst.dbf"), {QStringLiteral("Gone")});
    // With the old memo spelled dst.DBT, merely writing dst.dbt would leave two memos side by
    // side.
    QFile::rename(dir() + QStringLiteral("dst.dbt"), dir() + QStringLiteral("dst.DBT"));

    catalogue_files::copy(*files, dir(), QStringLiteral("src.dbf"), dir(),
                          QStringLiteral("dst.dbf"));
    EXPECT_EQ(names(), (QStringList{QStringLiteral("dst.dbf"), QStringLiteral("dst.dbt"),
                                    QStringLiteral("src.dbf"), QStringLiteral("src.dbt")}));
    EXPECT_EQ(titles(QStringLiteral("dst.dbf")),
              (QStringList{QStringLiteral("One/note"), QStringLiteral("Two/note")}));
    // The source is read again after the copy, to show that it was neither moved nor changed.
    EXPECT_EQ(titles(QStringLiteral("src.dbf")), titles(QStringLiteral("dst.dbf")));
}

TEST_F(CatalogueFilesTest, CopyOntoItselfUnderAnotherSpellingKeepsEveryDisc)
{
    makeCatalogue(QStringLiteral("discs.dbf"), {QStringLiteral("Kept")});
    QDir(temp.path()).mkdir(QStringLiteral("sub"));
    // "sub/../" leads back to the same folder, so the two paths differ as text but name one file.
    // A copy that emptied its target first would lose the source. The folder sub has to exist for
    // the path to resolve.
    catalogue_files::copy(*files, dir(), QStringLiteral("discs.dbf"),
                          dir() + QStringLiteral("sub/../"), QStringLiteral("discs.dbf"));
    EXPECT_EQ(titles(QStringLiteral("discs.dbf")), QStringList{QStringLiteral("Kept/note")});
}

TEST_F(CatalogueFilesTest, AFailedCopyThrowsAndLeavesTheSourceAsItWas)
{
    makeCatalogue(QStringLiteral("src.dbf"), {QStringLiteral("Safe")});
    FaultyFileSystem faulty(files);
    // The first operation the wrapper counts will fail. Only copy() is given the wrapper; titles()
    // reads through the plain file system and is not disturbed.
    faulty.failAt(1);
    EXPECT_THROW(catalogue_files::copy(faulty, dir(), QStringLiteral("src.dbf"), dir(),
                                       QStringLiteral("dst.dbf")),
                 StoreError);
    EXPECT_EQ(titles(QStringLiteral("src.dbf")), QStringList{QStringLiteral("Safe/note")});
}

TEST_F(CatalogueFilesTest, ANamedFileIsTakenOnlyWhenItStartsAsADbaseTable)
{
    using P = catalogue_files::NamedFileProblem;
    makeCatalogue(QStringLiteral("discs.dbf"), {QStringLiteral("A")});
    QDir(temp.path()).mkdir(QStringLiteral("folder.dbf"));
    // ASSERT_TRUE needs a function returning void, and on failure it leaves the lambda, not the
    // test. The file is closed, and its bytes flushed, when the lambda returns.
    const auto put = [this](const QString& name, const QByteArray& bytes) {
        QFile file(dir() + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    put(QStringLiteral("notes.dbf"), QByteArray(64, 'x'));
    // The first byte is the dBase III mark, but one byte cannot hold a header, so the right start
    // alone is not enough.
    put(QStringLiteral("short.dbf"), QByteArray(1, '\x03'));
    // 0x8B marks a dBase IV table with a memo. The zeros after it are accepted, so a good answer
    // does not promise a readable table.
    put(QStringLiteral("dbase4.dbf"), QByteArray(1, '\x8B') + QByteArray(40, '\0'));
    const std::pair<QString, P> cases[] = {
        {QStringLiteral("discs.dbf"), P::None},      {QStringLiteral("dbase4.dbf"), P::None},
        {QStringLiteral("gone.dbf"), P::Missing},    {QStringLiteral("folder.dbf"), P::NotAFile},
        {QStringLiteral("notes.dbf"), P::NotATable}, {QStringLiteral("short.dbf"), P::NotATable},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(catalogue_files::namedFileProblem(dir() + name), expected) << name.toStdString();
}

TEST_F(CatalogueFilesTest, ClearDeletesEveryDisc)
{
    makeCatalogue(QStringLiteral("discs.dbf"), {QStringLiteral("A"), QStringLiteral("B")});
    // The query works on the fixture's connection, which has to be pointed at the folder first.
    // The check then reads through another connection, so the deletion must have reached the
    // files.
    connection.setConnectionText(Connection::connectionTextFor(dir()));
    connection.connect();
    Query query(connection);
    catalogue_files::clear(query, QStringLiteral("discs.dbf"));
    EXPECT_TRUE(titles(QStringLiteral("discs.dbf")).isEmpty());
}

TEST_F(CatalogueFilesTest, RememberNamesTheCatalogueAndReadsTheUserForgetEmptiesTheName)
{
    SettingsFile settings(dir() + QStringLiteral("base.ini"));
    // With no owner stored yet, the placeholder text meaning "not chosen" comes back in place of a
    // name.
    EXPECT_EQ(catalogue_files::remember(settings, dir(), QStringLiteral("discs.dbf")),
              QStringLiteral("не выбран"));
    EXPECT_EQ(settings.read(settings::BaseDir), dir());
    EXPECT_EQ(settings.read(settings::BaseFile), QStringLiteral("discs.dbf"));

    settings.writeText(settings::Owner, QStringLiteral("Анна"));
    EXPECT_EQ(catalogue_files::remember(settings, dir(), QStringLiteral("discs.dbf")),
              QStringLiteral("Анна"));

    catalogue_files::forget(settings);
    EXPECT_EQ(settings.readText(settings::BaseFile, QStringLiteral("<none>")), QString());
    EXPECT_EQ(settings.read(settings::BaseDir), dir());
}

TEST_F(CatalogueFilesTest, RememberIfPresentNamesOnlyATableThatIsThere)
{
    SettingsFile settings(dir() + QStringLiteral("base.ini"));
    catalogue_files::rememberIfPresent(settings, *files, dir(), QStringLiteral("gone.dbf"));
    // A table that is not there leaves the settings untouched, to the point that no settings file
    // is made.
    EXPECT_FALSE(settings.exists());
    // No titles: the table exists without rows, and being there is what counts.
    makeCatalogue(QStringLiteral("here.dbf"), {});
    catalogue_files::rememberIfPresent(settings, *files, dir(), QStringLiteral("here.dbf"));
    EXPECT_EQ(settings.read(settings::BaseFile), QStringLiteral("here.dbf"));
}

TEST_F(CatalogueFilesTest, ASettingsFileThatRefusesIsPassedOverByForgetButNotByRemember)
{
    // The parent folder does not exist, so the settings file cannot be written.
    SettingsFile settings(dir() + QStringLiteral("no such folder/base.ini"));
    EXPECT_NO_THROW(catalogue_files::forget(settings));
    EXPECT_THROW(catalogue_files::remember(settings, dir(), QStringLiteral("discs.dbf")),
                 StoreError);
}

} // namespace
