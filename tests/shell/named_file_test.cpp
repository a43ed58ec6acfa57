// SPDX-License-Identifier: GPL-3.0-or-later
// A catalogue named outside the open dialog (the command line, a later copy
// of the program) opens as «Загрузить» would open it; a name that cannot be a
// catalogue gets a plain message and the program goes on with what it has.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>

#include "shell/HandedFiles.h"
#include "shell/Tmain.h"
#include "shell/ToolIcons.h"
#include "shell/Tstart.h"
#include "store/NumberedErrors.h"
#include "store/SettingsKeys.h"
#include "store/engine/FileSystem.h"
#include "support/ProgramFixture.h"
#include "ui/PanelButton.h"

using namespace korvel;
using namespace korvel::test;

namespace {

// Opens catalogues by path instead of through the open dialog, either directly with
// loadCatalogueFile or through HandedFiles, which holds a file back until the window can take it.
// The results are read from three places: the row count of the main query, the stored settings,
// and the prompter's record of messages and dialogs. The prompter also supplies the answers, so
// these must be queued before the call that asks. The start tests hand the file over between
// createWindows and start, because the start's own messages have to be about that file. A last
// test checks the sizes of the window icon.
const DiscRow Doom{QStringLiteral("Doom"),
                   QStringLiteral("Игры"),
                   QStringLiteral("Шутер"),
                   QStringLiteral("Я"),
                   QStringLiteral("Я"),
                   {},
                   {},
                   QStringLiteral("первый")};
const DiscRow Word{QStringLiteral("Word"),
                   QStringLiteral("Софт"),
                   QStringLiteral("Офис"),
                   QStringLiteral("Я"),
                   QStringLiteral("Я"),
                   {},
                   {},
                   {}};

// SetUp prepares the folder but does not start the program, so a test can still remove a file, add
// one or hand one over before the start.
class NamedFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // discs.dbf has two rows and other.dbf one, so the row count alone tells which of them is
        // open.
        program.folder.createCatalogue(QStringLiteral("discs.dbf"), {Doom, Word});
        program.folder.createCatalogue(QStringLiteral("other.dbf"), {Doom});
        program.folder.useCatalogue(QStringLiteral("discs.dbf"));
    }
    // Brings the program to a known state with discs.dbf open. Clearing the prompter at the end
    // keeps messages from the start out of the counts a test makes later. The return type is void
    // because the ASSERT macros need it.
    void startAndSettle()
    {
        program.start();
        ASSERT_FALSE(program.ended());
        ASSERT_EQ(program.main().mainQuery().rowCount(), 2);
        program.prompter.clear();
    }

    QString dir() const { return program.folder.catalogueDir(); }
    QString stored(SettingsKey key) const
    {
        // The fallback text makes a missing key differ from a key stored with an empty value.
        return program.folder.settings().readText(key, QStringLiteral("<none>"));
    }
    // Counts the open dialogs in the prompter's record since it was last cleared; each comparison
    // adds 1 or 0.
    int openDialogs() const
    {
        int n = 0;
        for (const Asked& a : program.prompter.asked())
            n += a.kind == Asked::Kind::OpenFile;
        return n;
    }

    ProgramFixture program;
};

} // namespace

TEST_F(NamedFile, OpensWithoutTheDialogAndIsRememberedForTheNextStart)
{
    startAndSettle();
    // dir() ends with a separator, so a bare file name can be appended; the same form is expected
    // in the BaseDir setting below.
    program.main().loadCatalogueFile(dir() + QStringLiteral("other.dbf"));

    EXPECT_FALSE(program.ended());
    EXPECT_EQ(openDialogs(), 0);
    EXPECT_TRUE(program.prompter.messageTexts().isEmpty());
    EXPECT_EQ(program.main().mainQuery().rowCount(), 1);
    EXPECT_EQ(program.main().commentText(), QStringLiteral("первый"));
    // Name and directory are stored under separate keys, so both are checked.
    EXPECT_EQ(stored(settings::BaseFile), QStringLiteral("other.dbf"));
    EXPECT_EQ(stored(settings::BaseDir), dir());
    EXPECT_TRUE(program.main().saveAsItem->isEnabled());
}

TEST_F(NamedFile, GoesThroughTheRenameOfferAndTheUpgrade)
{
    startAndSettle();
    // A table of the old layout, without the comment column, under a name with a blank.
    QFile::copy(QStringLiteral(KORVEL_TEST_DATA "/dbf/old_without_comm.dbf"),
                dir() + QStringLiteral("old discs.dbf"));
    // QFile::copy carries over the permissions of its source. If the test data is read-only the
    // copy would be too, and adding the column needs to write to it.
    QFile(dir() + QStringLiteral("old discs.dbf"))
        .setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Queued beforehand, because the question comes up inside loadCatalogueFile.
    program.prompter.answer(Answer::Yes);

    program.main().loadCatalogueFile(dir() + QStringLiteral("old discs.dbf"));

    EXPECT_FALSE(program.ended());
    EXPECT_EQ(program.prompter.messageTexts(), QStringList{numbered_errors::entry(3210).text});
    EXPECT_TRUE(QFile::exists(dir() + QStringLiteral("old_discs.dbf")));
    EXPECT_FALSE(QFile::exists(dir() + QStringLiteral("old discs.dbf")));
    EXPECT_EQ(stored(settings::BaseFile), QStringLiteral("old_discs.dbf"));
    // The copied table had no such column, so finding it in the open query shows that the upgrade
    // took place.
    EXPECT_GE(program.main().mainQuery().columnIndex(QStringLiteral("COMM")), 0);
}

TEST_F(NamedFile, RefusedRenameFallsBackToTheOpenDialogAsTheMenuDoes)
{
    startAndSettle();
    QFile::copy(dir() + QStringLiteral("other.dbf"), dir() + QStringLiteral("my discs.dbf"));
    // Two replies in the order they are needed: No to the rename, then an empty file name, which
    // stands for a cancelled open dialog.
    program.prompter.answer(Answer::No).openFile(QString());

    program.main().loadCatalogueFile(dir() + QStringLiteral("my discs.dbf"));

    EXPECT_EQ(openDialogs(), 1);
    // The refusal leaves the file under its old name, and with the dialog cancelled the remembered
    // catalogue stays discs.dbf.
    EXPECT_TRUE(QFile::exists(dir() + QStringLiteral("my discs.dbf")));
    EXPECT_EQ(stored(settings::BaseFile), QStringLiteral("discs.dbf"));
    EXPECT_FALSE(program.ended());
}

TEST_F(NamedFile, AFileThatCannotBeACatalogueGetsAMessageAndNothingChanges)
{
    startAndSettle();
    QFile text(dir() + QStringLiteral("notes.dbf"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    // The text is longer than the 32 bytes of a dBase header, so this file has to be turned down
    // for its content; the empty file covers the case of too little data.
    text.write("Это не таблица, а заметки о дисках, и довольно длинные.\n");
    text.close();
    QFile empty(dir() + QStringLiteral("empty.dbf"));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();

    struct Case
    {
        QString path;
        QString says;
    };
    // Each case pairs a path with words its message must contain, so the reasons are told apart
    // and not merely reported as a failure.
    std::vector<Case> cases = {
        {dir() + QStringLiteral("gone.dbf"), QStringLiteral("не найден")},
        {dir(), QStringLiteral("не файл")},
        {dir() + QStringLiteral("notes.dbf"), QStringLiteral("не является таблицей dBase")},
        {dir() + QStringLiteral("empty.dbf"), QStringLiteral("не является таблицей dBase")},
    };
    QFile locked(dir() + QStringLiteral("locked.dbf"));
    QFile::copy(dir() + QStringLiteral("other.dbf"), locked.fileName());
    locked.setPermissions(QFileDevice::WriteOwner);
    // Opening the file is the test of whether the permissions bind this user. Where they do not,
    // the file is readable and the case is left out.
    if (!locked.open(QIODevice::ReadOnly)) // root reads every file
        cases.push_back({locked.fileName(), QStringLiteral("нет прав на чтение")});
    locked.close();

    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // The record starts empty for each path, so the counts below belong to this call alone.
        program.prompter.clear();
        program.main().loadCatalogueFile(c.path);

        EXPECT_FALSE(program.ended());
        EXPECT_EQ(openDialogs(), 0);
        // Must stop the test on an empty list, since first() on the next line needs an element.
        ASSERT_EQ(program.prompter.messageTexts().size(), 1);
        const QString said = program.prompter.messageTexts().first();
        EXPECT_TRUE(said.contains(c.says)) << said.toStdString();
        // The message shows the cleaned path. This matters for the case of dir() itself, whose
        // trailing separator cleanPath removes.
        EXPECT_TRUE(said.contains(QDir::cleanPath(c.path))) << said.toStdString();
        EXPECT_FALSE(said.startsWith(QStringLiteral("Error"))) << said.toStdString();
        // The catalogue that was open before the call still has its two rows.
        EXPECT_EQ(program.main().mainQuery().rowCount(), 2);
        EXPECT_EQ(stored(settings::BaseFile), QStringLiteral("discs.dbf"));
        EXPECT_TRUE(program.main().saveAsItem->isEnabled());
    }
}

TEST_F(NamedFile, AHandedFileWaitsForTheFirstActivation)
{
    program.createWindows();
    HandedFiles handed(program.main());
    handed.hand(dir() + QStringLiteral("other.dbf"));
    // Gives a file that would be opened too early the chance to do so, which makes the count below
    // meaningful.
    processEvents();
    EXPECT_EQ(handed.pending(), 1); // the window is not even shown yet

    program.start();
    // The file is taken up from the event loop some time after start returns, so the count is
    // polled.
    EXPECT_TRUE(waitUntil([&] { return handed.pending() == 0; }));
    EXPECT_EQ(program.main().mainQuery().rowCount(), 1);
    EXPECT_EQ(stored(settings::BaseFile), QStringLiteral("other.dbf"));
}

TEST_F(NamedFile, AHandedFileWaitsWhileADialogIsOpen)
{
    startAndSettle();
    QMessageBox box(QMessageBox::Information, QStringLiteral("Korvel"), QStringLiteral("..."),
                    QMessageBox::Ok, &program.main());
    HandedFiles handed(program.main());
    // A value pending() would not give, so a timer that did not fire is told apart from a real
    // count.
    int pendingWhileOpen = -1;
    // exec blocks until the box closes, so the steps are queued first and run inside its event
    // loop. The file is handed over with the box open, and 600 ms later the count is noted and the
    // box closed.
    QTimer::singleShot(0, [&] {
        handed.hand(dir() + QStringLiteral("other.dbf"));
        QTimer::singleShot(600, [&] {
            pendingWhileOpen = handed.pending();
            box.accept();
        });
    });
    box.exec();

    EXPECT_EQ(pendingWhileOpen, 1);
    EXPECT_TRUE(waitUntil([&] { return handed.pending() == 0; }));
    EXPECT_EQ(program.main().mainQuery().rowCount(), 1);
}

// The start with a catalogue named on the command line: the named catalogue
// is the one the start is about.
namespace {

const DiscRow Late{QStringLiteral("Late"),
                   QStringLiteral("Игры"),
                   {},
                   QStringLiteral("Я"),
                   QStringLiteral("Борис"),
                   QDate(2024, 4, 1),
                   QDate(2024, 5, 14), // the fixture's today is 15.05.2024
                   {}};
// Compared as a whole with the recorded message, so the carriage return between the two sentences
// has to stay.
const QString Reminder = QStringLiteral(
    "Внимание! В базе данных обнаружены не возвращенные вовремя диски!\rПоказать список этих "
    "дисков?");

// Starts the program as `korvel <file>` would and waits for the file.
void startWith(ProgramFixture& program, const QString& file)
{
    program.createWindows();
    HandedFiles handed(program.main());
    // Handed over before start, so that the start already knows of the file when it comes to its
    // messages about the catalogue.
    handed.handAtStart(file);
    program.start();
    EXPECT_TRUE(waitUntil([&] { return handed.pending() == 0; }));
    // Lets a message that is still queued reach the prompter before a test looks at the list.
    processEvents();
}

} // namespace

TEST_F(NamedFile, WithNoCatalogueRememberedTheNamedOneOpensWithoutTheNotFoundMessage)
{
    ASSERT_TRUE(QFile::remove(dir() + QStringLiteral("discs.dbf"))); // the remembered one is gone
    startWith(program, dir() + QStringLiteral("other.dbf"));
    EXPECT_EQ(program.prompter.messageTexts(), QStringList());
    EXPECT_EQ(program.main().mainQuery().rowCount(), 1);
    EXPECT_EQ(stored(settings::BaseFile), QStringLiteral("other.dbf"));
    // The status bar tells of it at once, not when the pointer moves.
    EXPECT_TRUE(program.main().panelText(0).startsWith(QStringLiteral("Загружена база данных")))
        << program.main().panelText(0).toStdString();
}

TEST_F(NamedFile, TheOverdueReminderLooksAtTheNamedCatalogue)
{
    program.folder.createCatalogue(QStringLiteral("late.dbf"), {Late, Word});
    // No declines the list of overdue discs, so both rows stay in view; the list itself would hold
    // just Late.
    program.prompter.answer(Answer::No);
    startWith(program, dir() + QStringLiteral("late.dbf"));
    EXPECT_EQ(program.prompter.messageTexts(), QStringList{Reminder});
    EXPECT_EQ(program.main().mainQuery().rowCount(), 2);
}

// Uses its own folder instead of the NamedFile one, because here the remembered catalogue has to
// be the one with an overdue disc. Any reminder would have to come from late.dbf, as Doom has no
// dates.
TEST(NamedFileStart, TheRememberedCataloguesOverdueDiscsAreNotTheNamedOnes)
{
    ProgramFixture program;
    program.folder.createCatalogue(QStringLiteral("late.dbf"), {Late});
    program.folder.createCatalogue(QStringLiteral("other.dbf"), {Doom});
    program.folder.useCatalogue(QStringLiteral("late.dbf"));
    startWith(program, program.folder.catalogueDir() + QStringLiteral("other.dbf"));
    EXPECT_EQ(program.prompter.messageTexts(), QStringList());
    EXPECT_EQ(program.main().mainQuery().rowCount(), 1);
}

TEST(NamedFileStart, AFirstStartThroughAFileManagerShowsTheCatalogueInTheStatusBar)
{
    ProgramFixture program; // no settings yet: the hint and the name question
    program.folder.createCatalogue(QStringLiteral("discs.dbf"), {Doom, Word});
    // Set up before the start, which waits in the name dialog until it is answered. The name goes
    // into Edit1 and the click on okbtn lets the start continue.
    whenModal([&](QWidget* dialog) {
        auto* start = qobject_cast<Tstart*>(dialog);
        ASSERT_NE(start, nullptr);
        start->Edit1->setText(QStringLiteral("Анна"));
        start->okbtn->click();
    });
    startWith(program, program.folder.catalogueDir() + QStringLiteral("discs.dbf"));
    EXPECT_EQ(program.main().mainQuery().rowCount(), 2);
    EXPECT_TRUE(program.main().panelText(0).startsWith(QStringLiteral("Загружена база данных")))
        << program.main().panelText(0).toStdString();
}

TEST(WindowIcon, CarriesEverySizeOfTheIconTheme)
{
    ProgramFixture program;
    program.createWindows();
    const QList<QSize> sizes = program.main().windowIcon().availableSizes();
    for (int size : {16, 32, 48, 64, 128, 256})
        EXPECT_TRUE(sizes.contains(QSize(size, size))) << size;
    // QIcon does not enlarge a picture beyond the sizes it holds, so getting the requested size
    // back shows that the icon has one at least that large.
    for (int size : programIconSizes())
        EXPECT_EQ(program.main().windowIcon().pixmap(QSize(size, size)).size(), QSize(size, size));
}
