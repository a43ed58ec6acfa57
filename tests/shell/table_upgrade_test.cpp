// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "shell/Tmain.h"
#include "store/BuildSettings.h"
#include "store/NumberedErrors.h"
#include "store/SettingsKeys.h"
#include "store/SqlText.h"
#include "store/engine/Connection.h"
#include "store/engine/DbfLayout.h"
#include "store/engine/FileSystem.h"
#include "store/engine/Query.h"
#include "support/MailDraft.h"
#include "support/ProgramFixture.h"
#include "support/ReadOnlyFolder.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <map>
#include <unistd.h>

using namespace korvel;
using namespace korvel::test;

namespace {

// A catalogue of the layout before comments existed, its text in cp866 when
// asked, as another dBase tool would have left it.
void createOlderCatalogue(const QString& folder, const QString& table, bool cp866)
{
    // The folder is the database and the table is a file in it. The path is made by plain joining
    // further down, so folder has to end with a slash.
    Connection connection;
    connection.setConnectionText(Connection::connectionTextFor(folder));
    connection.connect();
    Query query(connection);
    query.addLine(QStringLiteral("create table ") + table);
    query.addLine(QStringLiteral("(NAM char(100), TYP char(100), GEN char(100), OWN char(100), "
                                 "WHER char(100), DAT date, DAT2 date)"));
    query.execute();
    if (cp866) {
        // The header has to name cp866 before the first insert. Changing this byte in a table that
        // already held rows would leave their text in the old encoding under a new label.
        RealFileSystem files;
        files.write(folder + table, dbf::LanguageDriverOffset,
                    QByteArray(1, char(dbf::LdidCp866Vfp)));
    }
    for (const char* name : {"Ёжик в тумане", "Сталкер", "Удалённый"}) {
        // The same Query serves for each statement and addLine appends to it, so the previous
        // statement has to be cleared first.
        query.clearLines();
        query.addLine(QStringLiteral("insert into %1 (nam, typ, gen, own, wher, dat) values('%2', "
                                     "'Видео', 'Мультфильм', 'Я', 'Я', %3)")
                          .arg(table, QString::fromUtf8(name), sql::quote(QDate(2024, 5, 1))));
        query.execute();
    }
    // A dBase delete only marks the record and leaves it in the file. The table therefore holds
    // three records of which two are shown, which gives the packing something to remove.
    query.clearLines();
    query.addLine(QStringLiteral("delete from ") + table +
                  QStringLiteral(" where nam='Удалённый'"));
    query.execute();
}

// Steps the main window's own query through its rows in the order shown and then returns it to the
// first one. The earlier position is lost, so a commentText() read after this call belongs to the
// first title in the list.
QStringList shownTitles(Tmain& main)
{
    QStringList titles;
    Query& q = main.mainQuery();
    for (q.first(); !q.eof(); q.next())
        titles << q.field(QStringLiteral("NAM"));
    q.first();
    return titles;
}

// Sorted by name, so the result can be compared with a written-out list, and a temporary file left
// behind shows up as an extra entry.
QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// Every file of folder with its bytes and its time of last change.
std::map<QString, std::pair<QByteArray, QDateTime>> snapshot(const QString& folder)
{
    std::map<QString, std::pair<QByteArray, QDateTime>> result;
    for (const QString& name : filesIn(folder)) {
        QFile file(folder + name);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        // The bytes alone would miss a file rewritten with the same content; the time of change
        // catches that too.
        result[name] = {file.readAll(),
                        QFileInfo(file).fileTime(QFileDevice::FileModificationTime)};
    }
    return result;
}

// Both rows carry a comment, so the table comes with a memo file, discs.dbt, that a test can take
// away. Doom stands first, and «мой» is the comment expected right after a start.
const std::vector<DiscRow> TwoDiscs{{QStringLiteral("Doom"),
                                     QStringLiteral("Игры"),
                                     QStringLiteral("Шутер"),
                                     QStringLiteral("Я"),
                                     QStringLiteral("Я"),
                                     {},
                                     {},
                                     QStringLiteral("мой")},
                                    {QStringLiteral("Сталкер"),
                                     QStringLiteral("Видео"),
                                     QStringLiteral("Фантастика"),
                                     QStringLiteral("Я"),
                                     QStringLiteral("Я"),
                                     {},
                                     {},
                                     QStringLiteral("Тарковский")}};

// Common ground for tests that prepare a folder and then start the program on it. Files, settings
// and any replaced file access have to be in place before program.start(), because the catalogue
// is opened and upgraded there. GoogleTest builds a new object for each test, so no folder is
// carried over to the next one. dir() ends with a slash, and file names are appended to it
// directly.
class TableUpgradeAtStart : public ::testing::Test
{
protected:
    QString dir() const { return program.folder.catalogueDir(); }
    ProgramFixture program;
};

TEST_F(TableUpgradeAtStart, AnOrdinaryStartWritesNothing)
{
    program.folder.createCatalogue(QStringLiteral("discs.dbf"), TwoDiscs);
    program.folder.useCatalogue(QStringLiteral("discs.dbf"));
    const auto before = snapshot(dir());
    ::usleep(20000); // a write would show in the time of last change
    program.start();
    EXPECT_FALSE(program.ended());
    EXPECT_TRUE(program.prompter.messageTexts().isEmpty());
    EXPECT_EQ(shownTitles(program.main()),
              (QStringList{QStringLiteral("Doom"), QStringLiteral("Сталкер")}));
    EXPECT_EQ(program.main().commentText(), QStringLiteral("мой"));
    // Compared as a plain bool, so a failure does not print the content of whole files.
    EXPECT_TRUE(snapshot(dir()) == before);
}

TEST_F(TableUpgradeAtStart, MissingMemoFileOpensWithEmptyCommentsAndOneMessageNamingIt)
{
    program.folder.createCatalogue(QStringLiteral("discs.dbf"), TwoDiscs);
    program.folder.useCatalogue(QStringLiteral("discs.dbf"));
    // The memo file is moved away instead of deleted because the end of the test brings it back.
    // The move comes before the snapshot, which therefore holds the table alone.
    QTemporaryDir aside;
    ASSERT_TRUE(QFile::rename(dir() + QStringLiteral("discs.dbt"),
                              aside.path() + QStringLiteral("/discs.dbt")));
    const auto before = snapshot(dir());

    program.start();

    EXPECT_FALSE(program.ended());
    const QStringList messages = program.prompter.messageTexts();
    ASSERT_EQ(messages.size(), 1) << messages.join("|").toStdString();
    EXPECT_TRUE(messages[0].contains(dir() + QStringLiteral("discs.dbt")))
        << messages[0].toStdString();
    EXPECT_FALSE(messages[0].contains(QStringLiteral("Error 32")));
    EXPECT_EQ(shownTitles(program.main()),
              (QStringList{QStringLiteral("Doom"), QStringLiteral("Сталкер")}));
    EXPECT_EQ(program.main().commentText(), QString());
    // An empty discs.dbt made to replace the lost one would appear here as an additional file.
    EXPECT_TRUE(snapshot(dir()) == before);
    // The catalogue stays named in the settings, so a lost memo file does not make the program
    // forget its table.
    EXPECT_EQ(program.folder.settings().readText(settings::BaseFile, QStringLiteral("<none>")),
              QStringLiteral("discs.dbf"));

    // The comments come back with their file.
    ASSERT_TRUE(QFile::rename(aside.path() + QStringLiteral("/discs.dbt"),
                              dir() + QStringLiteral("discs.dbt")));
    // The program keeps running; closing and opening the query is enough for the returned memo
    // file to be found.
    program.main().mainQuery().close();
    program.main().mainQuery().open();
    EXPECT_EQ(program.main().commentText(), QStringLiteral("мой"));
}

TEST_F(TableUpgradeAtStart, CatalogueThatCannotBeWrittenOpensForReadingAndWritesNameThePermission)
{
    program.folder.createCatalogue(QStringLiteral("discs.dbf"), TwoDiscs);
    program.folder.useCatalogue(QStringLiteral("discs.dbf"));
    // The program reaches the catalogue through this object, so it has to be set before start()
    // opens the table. snapshot() goes to the disk directly and is not affected by it.
    program.state.catalogueFiles = std::make_shared<ReadOnlyFolder>(dir());
    const auto before = snapshot(dir());

    program.start();

    EXPECT_FALSE(program.ended());
    QStringList messages = program.prompter.messageTexts();
    ASSERT_EQ(messages.size(), 1) << messages.join("|").toStdString();
    EXPECT_TRUE(messages[0].contains(QStringLiteral("изменения в ней сохранить не удастся")));
    EXPECT_TRUE(messages[0].contains(QStringLiteral("Нет прав на изменение файла discs.dbf")))
        << messages[0].toStdString();
    EXPECT_EQ(shownTitles(program.main()),
              (QStringList{QStringLiteral("Doom"), QStringLiteral("Сталкер")}));
    // No mail draft is opened for a catalogue that is merely read-only, unlike the numbered error
    // 3201 further down.
    EXPECT_TRUE(program.urls.urls.empty());

    // A command that writes fails with the permission, not a numbered error.
    program.prompter.allowErrors(true);
    // Answers the question that clearItemClick asks first, so that the command goes on to the
    // write that has to fail.
    program.prompter.answer(Answer::Yes);
    program.main().clearItemClick();
    ASSERT_EQ(program.prompter.errorTexts().size(), 1);
    EXPECT_TRUE(program.prompter.errorTexts()[0].contains(QStringLiteral("Нет прав")))
        << program.prompter.errorTexts()[0].toStdString();
    messages = program.prompter.messageTexts();
    EXPECT_EQ(messages.size(), 2); // the note and the clear question
    for (const QString& text : messages)
        EXPECT_FALSE(text.contains(QStringLiteral("Error 32"))) << text.toStdString();
    EXPECT_FALSE(program.ended());
    // The snapshot dates from before the start, so this covers both the opening and the refused
    // clear: no byte changed and no temporary file stayed.
    EXPECT_TRUE(snapshot(dir()) == before);
}

TEST_F(TableUpgradeAtStart, OlderCatalogueGainsCommAndIsPackedAndLeftoversGo)
{
    createOlderCatalogue(dir(), QStringLiteral("discs.dbf"), false);
    // The content is plain text and not a table, so the start has to get past this file without
    // relying on what it holds. The file list below shows that it is gone.
    QFile leftover(dir() + QStringLiteral("tmprry.dbf"));
    ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    leftover.write("from a run that was killed");
    leftover.close();
    program.folder.useCatalogue(QStringLiteral("discs.dbf"));

    program.start();

    EXPECT_FALSE(program.ended());
    EXPECT_TRUE(program.prompter.messageTexts().isEmpty())
        << program.prompter.messageTexts().join("|").toStdString();
    EXPECT_EQ(shownTitles(program.main()),
              (QStringList{QStringLiteral("Ёжик в тумане"), QStringLiteral("Сталкер")}));
    EXPECT_GE(program.main().mainQuery().columnIndex(QStringLiteral("COMM")), 0);
    EXPECT_TRUE(program.main().commentBound());
    EXPECT_EQ(program.main().commentText(), QString());
    // discs.dbt is new: the added COMM column keeps its text in a memo file, even while both
    // comments are empty.
    EXPECT_EQ(filesIn(dir()),
              (QStringList{QStringLiteral("discs.dbf"), QStringLiteral("discs.dbt")}));
    RealFileSystem files;
    // Header, two records of 1 + 5 * 100 + 2 * 8 + 10 bytes, end mark.
    const qint64 header = 32 + 8 * 32 + 1;
    // The header takes 32 bytes, 32 more for each of the eight columns and one end byte, 289 in
    // all. Two records of 527 and the end mark bring the file to 1344 bytes. Had the deleted
    // record stayed, there would be 527 more.
    EXPECT_EQ(files.size(dir() + QStringLiteral("discs.dbf")), header + 2 * 527 + 1);
}

TEST_F(TableUpgradeAtStart, TableHeldByAnotherProgramShows3201AndTheProgramGoesOn)
{
    // A table without the comment column gives the rebuild something to do.
    createOlderCatalogue(dir(), QStringLiteral("discs.dbf"), false);
    program.folder.useCatalogue(QStringLiteral("discs.dbf"));
    // A second file system object plays the other program. It takes the bytes before the lock and
    // reads them again at the end for comparison.
    RealFileSystem other;
    const QByteArray before = other.read(dir() + QStringLiteral("discs.dbf"), 0, -1);
    // Another program reading the table: it may be read, not replaced.
    const auto held = other.lock(dir() + QStringLiteral("discs.dbf"), LockMode::Shared);
    // held keeps the shared lock until the test ends, so the rebuild meets it throughout start().
    // The Yes answers the error message, after which one mail draft about 3201 is expected.
    program.prompter.answer(Answer::Yes);

    program.start();

    EXPECT_FALSE(program.ended());
    EXPECT_EQ(program.prompter.messageTexts(), QStringList{numbered_errors::entry(3201).text});
    ASSERT_EQ(program.urls.urls.size(), 1u);
    EXPECT_EQ(test::mailDraftOf(program.urls.urls[0]),
              (test::MailDraft{QStringLiteral("mailto"), build::supportMail(),
                               QStringLiteral("KORVEL ERROR 3201")}));
    // Emptied for the message; the intact table is named again once it is answered.
    EXPECT_EQ(program.folder.settings().readText(settings::BaseFile, QStringLiteral("<none>")),
              QStringLiteral("discs.dbf"));
    // The program goes on with the table in its old layout, so the titles show although the
    // comment column was never added.
    EXPECT_EQ(shownTitles(program.main()),
              (QStringList{QStringLiteral("Ёжик в тумане"), QStringLiteral("Сталкер")}));
    EXPECT_EQ(other.read(dir() + QStringLiteral("discs.dbf"), 0, -1), before);
    // The rebuild that was broken off leaves neither its temporary table nor a memo file behind.
    EXPECT_EQ(filesIn(dir()), QStringList{QStringLiteral("discs.dbf")});
}

TEST_F(TableUpgradeAtStart, Cp866CatalogueOfAnotherToolOpensThroughLoadWithItsText)
{
    // A second catalogue is opened at the start, so DOS.DBF is still in its old layout when the
    // load command reaches it and the upgrade has to happen there.
    program.folder.createCatalogue(QStringLiteral("discs.dbf"));
    program.folder.useCatalogue(QStringLiteral("discs.dbf"));
    createOlderCatalogue(dir(), QStringLiteral("DOS.DBF"), true);
    program.start();
    // Drops what the start left in the prompter, so the check for no messages speaks of the load
    // alone.
    program.prompter.clear();
    program.prompter.openFile(dir() + QStringLiteral("DOS.DBF"));

    program.main().loadItemClick();

    EXPECT_FALSE(program.ended());
    EXPECT_TRUE(program.prompter.messageTexts().isEmpty());
    EXPECT_EQ(shownTitles(program.main()),
              (QStringList{QStringLiteral("Ёжик в тумане"), QStringLiteral("Сталкер")}));
    EXPECT_EQ(program.main().mainQuery().field(QStringLiteral("GEN")),
              QStringLiteral("Мультфильм"));
    // The memo file takes the case of its table's extension, which matters where file names are
    // case-sensitive: DOS.DBF goes with DOS.DBT.
    EXPECT_TRUE(QFile::exists(dir() + QStringLiteral("DOS.DBT")));
    RealFileSystem files;
    // The rebuilt table must still name cp866 in its header, or its text would be read in the
    // wrong code page. The byte goes through quint8 because char may be signed.
    EXPECT_EQ(
        quint8(files.read(dir() + QStringLiteral("DOS.DBF"), dbf::LanguageDriverOffset, 1).at(0)),
        dbf::LdidCp866Vfp);
}

} // namespace
