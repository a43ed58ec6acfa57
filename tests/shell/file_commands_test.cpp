// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "shell/Tmain.h"
#include "store/NumberedErrors.h"
#include "store/SettingsKeys.h"
#include "store/engine/FileSystem.h"
#include "support/ProgramFixture.h"

using namespace korvel;
using namespace korvel::test;

namespace {

// A memo file copied for another table: the same bytes, but its header
// (bytes 8 to 15) names the table it now belongs to.
QByteArray renamedMemo(QByteArray memo, const char* table)
{
    // Pads the name with zero bytes to the eight the header holds: "COPY" becomes four letters and
    // four zeros. Replacing eight bytes by eight keeps everything behind them in place. The name
    // must not be longer than eight characters, or the memo's length would change. The memo is
    // taken by value, so the caller's bytes stay as they are.
    QByteArray name(table);
    name.append(8 - name.size(), '\0');
    return memo.replace(8, 8, name);
}

// The rows differ where the tests look: two are games, so a filter leaves 2 of 3, and the two
// comments differ, so a wrong memo shows.
const std::vector<DiscRow> Discs = {
    {QStringLiteral("Doom"),
     QStringLiteral("Игры"),
     QStringLiteral("Шутер"),
     QStringLiteral("Я"),
     QStringLiteral("Я"),
     {},
     {},
     QStringLiteral("первый")},
    {QStringLiteral("Word"),
     QStringLiteral("Софт"),
     QStringLiteral("Офис"),
     QStringLiteral("Я"),
     QStringLiteral("Я"),
     {},
     {},
     {}},
    {QStringLiteral("Quake"),
     QStringLiteral("Игры"),
     QStringLiteral("Шутер"),
     QStringLiteral("Пётр"),
     QStringLiteral("Я"),
     {},
     {},
     QStringLiteral("второй")},
};

// A file that cannot be opened gives no bytes, the same as an empty one.
QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Each test runs one file command against a started program with discs.dbf open. The answers are
// queued in the prompter first, then the command is called, and afterwards the test looks at the
// files, the stored settings and the discs the program now shows.
class FileCommands : public ::testing::Test
{
protected:
    // The record is cleared last, so that messageTexts() and asked() hold only what the tested
    // command brings up.
    void SetUp() override
    {
        program.folder.createCatalogue(QStringLiteral("discs.dbf"), Discs);
        program.folder.useCatalogue(QStringLiteral("discs.dbf"));
        program.start();
        ASSERT_FALSE(program.ended());
        ASSERT_EQ(program.main().mainQuery().rowCount(), 3);
        program.prompter.clear();
    }

    QString dir() const { return program.folder.catalogueDir(); }
    QString stored(SettingsKey key) const
    {
        return program.folder.settings().readText(key, QStringLiteral("<none>"));
    }
    // Walks the main query and gives the titles in its order; an empty catalogue gives an empty
    // list. The cursor is moved during the walk and put back on the first disc at the end, which
    // matters because several tests read commentText() right after this call and expect the first
    // disc's comment.
    QStringList names()
    {
        QStringList result;
        Query& q = program.main().mainQuery();
        for (q.first(); !q.eof(); q.next())
            result << q.field(QStringLiteral("NAM"));
        q.first();
        return result;
    }
    // The engine names no table with a blank, so the pair is made and then renamed.
    void createMyDiscs(const std::vector<DiscRow>& rows) const
    {
        program.folder.createCatalogue(QStringLiteral("my_src.dbf"), rows);
        RealFileSystem files;
        files.rename(dir() + QStringLiteral("my_src.dbf"), dir() + QStringLiteral("my discs.dbf"));
        files.rename(dir() + QStringLiteral("my_src.dbt"), dir() + QStringLiteral("my discs.dbt"));
    }
    // Taken from the table of numbered errors, so the tests name a message by its code and do not
    // repeat its wording.
    QString errorText(int code) const { return numbered_errors::entry(code).text; }

    ProgramFixture program;
};

TEST_F(FileCommands, OpeningANameWithBlanksRenamesTableAndMemo)
{
    // The memo is renamed whatever the letter case of its extension, and takes
    // the table's (lower) case.
    for (const QString& memo : {QStringLiteral("my discs.dbt"), QStringLiteral("my discs.DBT")}) {
        SCOPED_TRACE(memo.toStdString());
        // Made anew in each pass, because opening the pair renames it away.
        createMyDiscs({Discs[0]});
        RealFileSystem files;
        // Only the second pass changes the extension to upper case; in the first the names are
        // already equal.
        if (memo != QStringLiteral("my discs.dbt"))
            files.rename(dir() + QStringLiteral("my discs.dbt"), dir() + memo);
        program.prompter.openFile(dir() + QStringLiteral("my discs.dbf")).answer(Answer::Yes);

        program.main().loadItemClick();

        EXPECT_FALSE(program.ended());
        // The question about the rename must have been shown; the Yes queued above was its answer.
        EXPECT_TRUE(program.prompter.messageTexts().contains(errorText(3210)));
        EXPECT_TRUE(QFile::exists(dir() + QStringLiteral("my_discs.dbf")));
        EXPECT_TRUE(QFile::exists(dir() + QStringLiteral("my_discs.dbt")));
        EXPECT_FALSE(QFile::exists(dir() + QStringLiteral("my discs.dbf")));
        EXPECT_FALSE(QFile::exists(dir() + memo));
        // The settings must hold the new name, since the old one no longer exists and the next
        // start would look for it in vain.
        EXPECT_EQ(stored(settings::BaseFile), QStringLiteral("my_discs.dbf"));
        EXPECT_EQ(stored(settings::BaseDir), dir());
        EXPECT_EQ(names(), QStringList{QStringLiteral("Doom")});
        // The comment lives in the memo file, so reading it proves that the memo was renamed along
        // with the table and still fits it.
        EXPECT_EQ(program.main().commentText(), QStringLiteral("первый"));
        EXPECT_EQ(program.main().panelText(0),
                  QStringLiteral("Загружена база данных: ") + dir() +
                      QStringLiteral("my_discs.dbf   Текущий пользователь: Я"));
        // Removed so that the second pass meets no my_discs.dbf: with one there, the command would
        // also ask whether to replace it, and only one answer is queued.
        QFile::remove(dir() + QStringLiteral("my_discs.dbf"));
        QFile::remove(dir() + QStringLiteral("my_discs.dbt"));
        program.prompter.clear();
    }
}

// The pair with the blank holds only Quake, and the pair already under the target name holds Doom
// and Word. The two answers are for the rename (3210) and then for the replacement (3211). Finding
// Quake alone with its own comment «второй» shows that both files under the target name come from
// the renamed pair.
TEST_F(FileCommands, AgreeingToReplaceDeletesTheExistingPairFirst)
{
    createMyDiscs({Discs[2]});
    program.folder.createCatalogue(QStringLiteral("my_discs.dbf"), {Discs[0], Discs[1]});
    program.prompter.openFile(dir() + QStringLiteral("my discs.dbf"))
        .answer(Answer::Yes)
        .answer(Answer::Yes);

    program.main().loadItemClick();

    EXPECT_EQ(program.prompter.messageTexts(), (QStringList{errorText(3210), errorText(3211)}));
    EXPECT_EQ(names(), QStringList{QStringLiteral("Quake")});
    EXPECT_EQ(program.main().commentText(), QStringLiteral("второй"));
    EXPECT_FALSE(QFile::exists(dir() + QStringLiteral("my discs.dbf")));
}

TEST_F(FileCommands, RefusingTheRenameShowsTheDialogAgainAndCancelKeepsTheCatalogue)
{
    createMyDiscs({Discs[0]});
    const QByteArray before = bytesOf(dir() + QStringLiteral("my discs.dbf"));
    // No refuses the rename, and the empty path then cancels the dialog that comes back.
    program.prompter.openFile(dir() + QStringLiteral("my discs.dbf"))
        .answer(Answer::No)
        .openFile(QString());

    program.main().loadItem->trigger();

    int dialogs = 0;
    // Both dialogs must be set up alike, so the checks sit inside the loop and the count makes
    // sure that it saw two of them.
    for (const Asked& a : program.prompter.asked())
        if (a.kind == Asked::Kind::OpenFile) {
            ++dialogs;
            EXPECT_EQ(a.request.title, QStringLiteral("Загрузка базы данных"));
            EXPECT_EQ(a.request.filterText, QStringLiteral("Файлы базы данных DBase ( *.dbf )"));
            EXPECT_EQ(a.request.pattern, QStringLiteral("*.dbf"));
            EXPECT_EQ(a.request.defaultSuffix, QString());
        }
    EXPECT_EQ(dialogs, 2);
    // Refusing must leave the file under its old name with its old content.
    EXPECT_EQ(bytesOf(dir() + QStringLiteral("my discs.dbf")), before);
    EXPECT_EQ(stored(settings::BaseFile), QStringLiteral("discs.dbf"));
    EXPECT_EQ(names().size(), 3);
    // The dialog's hint is gone: panel 0 names the catalogue still open.
    EXPECT_TRUE(program.main().panelText(0).startsWith(QStringLiteral("Загружена база данных: ") +
                                                       dir() + QStringLiteral("discs.dbf")))
        << program.main().panelText(0).toStdString();
}

// The dialog returns after the error so that another file can be picked; here it is cancelled, and
// the three discs are still open.
TEST_F(FileCommands, OpeningAMissingFileShowsErrorAndTheDialogAgain)
{
    program.prompter.openFile(dir() + QStringLiteral("gone.dbf")).openFile(QString());
    program.main().loadItemClick();
    EXPECT_EQ(program.prompter.messageTexts(), QStringList{errorText(3212)});
    EXPECT_EQ(names().size(), 3);
}

// Creating never offers to replace a file, unlike saving under another name: there is a single
// error and then the dialog again. Comparing the bytes of both files shows that neither the table
// nor the memo was emptied before the check.
TEST_F(FileCommands, CreatingOverAnExistingNameShows3206AndTouchesNothing)
{
    const QByteArray table = bytesOf(dir() + QStringLiteral("discs.dbf"));
    const QByteArray memo = bytesOf(dir() + QStringLiteral("discs.dbt"));
    program.prompter.saveFile(dir() + QStringLiteral("discs.dbf")).saveFile(QString());

    program.main().createItemClick();

    ASSERT_EQ(program.prompter.messageTexts(), QStringList{errorText(3206)});
    for (const Asked& a : program.prompter.asked())
        if (a.kind == Asked::Kind::Message) {
            EXPECT_EQ(a.caption, QStringLiteral("Создание базы данных"));
        }
    EXPECT_EQ(bytesOf(dir() + QStringLiteral("discs.dbf")), table);
    EXPECT_EQ(bytesOf(dir() + QStringLiteral("discs.dbt")), memo);
    EXPECT_EQ(stored(settings::BaseFile), QStringLiteral("discs.dbf"));
    EXPECT_EQ(names().size(), 3);
    EXPECT_FALSE(program.ended());
}

TEST_F(FileCommands, CreatingANewCatalogueOpensItEmpty)
{
    // The name has a blank, so a question follows. It is 3214 here and not the 3210 of opening, as
    // no file exists yet that could be renamed. After the Yes, "new cat.dbf" is created as
    // new_cat.dbf.
    program.prompter.saveFile(dir() + QStringLiteral("new cat.dbf")).answer(Answer::Yes);

    program.main().createItemClick();

    const Asked& dialog = program.prompter.asked().front();
    EXPECT_EQ(dialog.request.title, QStringLiteral("Создание базы данных"));
    EXPECT_EQ(dialog.request.defaultSuffix, QStringLiteral("dbf"));
    EXPECT_EQ(program.prompter.messageTexts(), QStringList{errorText(3214)});
    EXPECT_TRUE(QFile::exists(dir() + QStringLiteral("new_cat.dbf")));
    EXPECT_TRUE(QFile::exists(dir() + QStringLiteral("new_cat.dbt")));
    EXPECT_EQ(stored(settings::BaseFile), QStringLiteral("new_cat.dbf"));
    // An empty catalogue still counts as loaded, and the comment field is bound although there is
    // no disc to show a comment for.
    EXPECT_EQ(program.main().mainQuery().rowCount(), 0);
    EXPECT_TRUE(program.state.loaded());
    EXPECT_TRUE(program.main().commentBound());
    EXPECT_EQ(program.main().panelText(2), QStringLiteral("Количество дисков: 0"));
}

TEST_F(FileCommands, SaveAsWithAFilterActiveCopiesEveryDiscAndOpensTheCopy)
{
    // Leaves Doom and Quake in the grid, so a copy made from the visible rows would lack Word.
    program.main().filterClick(FilterItem::Games); // games only
    ASSERT_EQ(program.main().mainQuery().rowCount(), 2);
    program.prompter.saveFile(dir() + QStringLiteral("copy.dbf"));

    program.main().saveAsItemClick();

    EXPECT_EQ(program.prompter.asked().front().request.title,
              QStringLiteral("Сохранение базы данных"));
    // The table is the same byte for byte, which rules out rows written out again from the query.
    // The memo is the same too, apart from the table's name in its header, which must be that of
    // the copy.
    EXPECT_EQ(bytesOf(dir() + QStringLiteral("copy.dbf")),
              bytesOf(dir() + QStringLiteral("discs.dbf")));
    EXPECT_EQ(bytesOf(dir() + QStringLiteral("copy.dbt")),
              renamedMemo(bytesOf(dir() + QStringLiteral("discs.dbt")), "COPY"));
    EXPECT_EQ(stored(settings::BaseFile), QStringLiteral("copy.dbf"));
    // All three discs are back: the filter does not carry over to the copy that is now open.
    EXPECT_EQ(program.main().mainQuery().rowCount(), 3);
    program.main().MM();
    EXPECT_EQ(program.main().panelText(1), QStringLiteral("Все диски"));
    EXPECT_EQ(program.main().panelText(2), QStringLiteral("Количество дисков: 3"));
}

// A copy that cannot be written says where it was to go and why, and the
// open catalogue stays as it was.
TEST_F(FileCommands, SaveAsToAPlaceThatCannotBeWrittenSaysWhy)
{
    {
        // Leaves an ordinary file where the second case expects a folder; the inner scope closes
        // it.
        QFile file(dir() + QStringLiteral("plain"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // Each reason holds its own %1 and is filled in with the folder in the comparison, so the path
    // appears twice in the expected text: once in the target and once in the reason.
    const struct
    {
        QString folder;
        QString why;
    } cases[] = {
        {dir() + QStringLiteral("нет"), QStringLiteral("папки «%1» нет.")},
        {dir() + QStringLiteral("plain"), QStringLiteral("«%1» — файл, а не папка.")},
    };
    program.prompter.allowErrors(true);
    for (const auto& c : cases) {
        program.prompter.saveFile(c.folder + QStringLiteral("/copy.dbf"));
        program.main().saveAsItemClick();
        ASSERT_FALSE(program.prompter.errorTexts().isEmpty());
        // The errors add up over the cases because the prompter is not cleared between them, so
        // only the last one belongs to this pass.
        EXPECT_EQ(program.prompter.errorTexts().back(),
                  QStringLiteral("Копию каталога нельзя записать в «%1/copy.dbf»: ").arg(c.folder) +
                      c.why.arg(c.folder));
        EXPECT_EQ(stored(settings::BaseFile), QStringLiteral("discs.dbf"));
        EXPECT_EQ(program.main().mainQuery().rowCount(), 3);
    }
}

TEST_F(FileCommands, SaveOverAnExistingPairAsksAndYesOverwritesBoth)
{
    program.folder.createCatalogue(QStringLiteral("other.dbf"), {Discs[1]});
    RealFileSystem files;
    // The existing memo gets an upper-case extension, to check that it is recognised as part of
    // the pair.
    files.rename(dir() + QStringLiteral("other.dbt"), dir() + QStringLiteral("other.DBT"));
    program.prompter.saveFile(dir() + QStringLiteral("other.dbf")).answer(Answer::Yes);

    program.main().saveAsItemClick();

    const Asked* question = program.prompter.lastMessage();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->caption, QStringLiteral("Сохранение"));
    EXPECT_EQ(question->text, QStringLiteral("Заменить существующий файл?"));
    EXPECT_EQ(question->icon, MessageIcon::Question);
    // Both files now have the content of the open catalogue, so nothing of the replaced disc is
    // left.
    EXPECT_EQ(bytesOf(dir() + QStringLiteral("other.dbf")),
              bytesOf(dir() + QStringLiteral("discs.dbf")));
    EXPECT_EQ(bytesOf(dir() + QStringLiteral("other.dbt")),
              renamedMemo(bytesOf(dir() + QStringLiteral("discs.dbt")), "OTHER"));
    // Had the old memo survived, one table would have two memos side by side wherever file names
    // keep their letter case.
    EXPECT_FALSE(QFile::exists(dir() + QStringLiteral("other.DBT")));
    EXPECT_EQ(names().size(), 3);
}

// Source and target are the same file here. A copy that first deleted or emptied its target would
// destroy what it was about to read, so after the Yes all three discs must still be there.
TEST_F(FileCommands, SaveOverTheOpenCatalogueItselfKeepsItsDiscs)
{
    program.prompter.saveFile(dir() + QStringLiteral("discs.dbf")).answer(Answer::Yes);
    program.main().saveAsItemClick();
    EXPECT_EQ(names().size(), 3);
    EXPECT_FALSE(program.ended());
}

// A name no statement can carry is refused in each command before anything is
// made, copied or renamed; the open catalogue stays open and remembered.
TEST_F(FileCommands, AnUnusableTableNameIsRefusedBeforeAnythingIsMade)
{
    enum class Command { Create, Load, SaveAs };
    for (const Command command : {Command::Create, Command::Load, Command::SaveAs}) {
        for (const QString& name :
             {QStringLiteral("dots..dbf"), QStringLiteral("back\\slash.dbf")}) {
            SCOPED_TRACE(name.toStdString() + " in command " + std::to_string(int(command)));
            RealFileSystem files;
            // Only opening needs a file to be there already. The table is enough, as the name is
            // refused before a memo matters.
            if (command == Command::Load)
                files.copy(dir() + QStringLiteral("discs.dbf"), dir() + name);
            // Listed after the copy above, so the copy belongs to the expected state and any other
            // difference comes from the command.
            const QStringList before = QDir(dir()).entryList(QDir::Files, QDir::Name);
            program.prompter.clear();
            switch (command) {
            case Command::Create:
                // The bad name first, then an empty path that cancels the dialog when it returns.
                // The other two commands get the same script through their own dialogs.
                program.prompter.saveFile(dir() + name).saveFile(QString());
                program.main().createItemClick();
                break;
            case Command::Load:
                program.prompter.openFile(dir() + name).openFile(QString());
                program.main().loadItemClick();
                break;
            case Command::SaveAs:
                program.prompter.saveFile(dir() + name).saveFile(QString());
                program.main().saveAsItemClick();
                break;
            }
            EXPECT_FALSE(program.ended());
            const QStringList messages = program.prompter.messageTexts();
            ASSERT_EQ(messages.size(), 1) << messages.join("|").toStdString();
            EXPECT_TRUE(messages[0].contains(name)) << messages[0].toStdString();
            // The refusal has a text of its own that names the file; it is not one of the numbered
            // errors.
            EXPECT_FALSE(messages[0].contains(QStringLiteral("Error 32")));
            EXPECT_TRUE(program.prompter.scriptUsed()); // the dialog came back, then cancel
            EXPECT_EQ(QDir(dir()).entryList(QDir::Files, QDir::Name), before);
            EXPECT_EQ(stored(settings::BaseFile), QStringLiteral("discs.dbf"));
            EXPECT_EQ(stored(settings::BaseDir), dir());
            // The running state is checked next to the settings, since the two are stored
            // separately and could come apart.
            EXPECT_EQ(program.state.BaseFile, QStringLiteral("discs.dbf"));
            EXPECT_EQ(names().size(), 3);
            // Takes the copy away again so that the next pass lists the same folder as this one.
            if (command == Command::Load)
                files.remove(dir() + name);
        }
    }
}

// A folder that is not there (or a path through one that is not) and a name
// no statement can carry are refused before anything is made: the open
// catalogue and the settings stay, and the program goes on.
TEST_F(FileCommands, CreatingWhereNoCatalogueCanBeMadeMakesNothingAndKeepsTheCatalogue)
{
    struct Case
    {
        QString path;
        QString says;
    };
    const QString missing = dir() + QStringLiteral("nosuchdir/");
    // The folder "a" does not exist, but with the dots resolved as plain text the path leads to
    // the parent of the catalogue's folder. That is why the parent is watched as well.
    const QString through = dir() + QStringLiteral("a/../../");
    const std::vector<Case> cases = {
        {missing + QStringLiteral("x.dbf"),
         QStringLiteral("Папка «%1» не существует.").arg(missing)},
        {through + QStringLiteral("escape.dbf"),
         QStringLiteral("Папка «%1» не существует.").arg(through)},
        {dir() + QStringLiteral("a\"b.dbf"), QStringLiteral("a\"b.dbf")},
    };
    const QString parent = QDir::cleanPath(dir() + QStringLiteral(".."));
    // Lists folders as well as files, so a missing folder that the command had made would show up
    // too.
    const QStringList beforeHere = QDir(dir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    const QStringList beforeParent =
        QDir(parent).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        program.prompter.clear();
        program.prompter.saveFile(c.path).saveFile(QString());
        program.main().createItemClick();

        EXPECT_FALSE(program.ended());
        const QStringList messages = program.prompter.messageTexts();
        ASSERT_EQ(messages.size(), 1) << messages.join("|").toStdString();
        EXPECT_TRUE(messages[0].contains(c.says)) << messages[0].toStdString();
        EXPECT_TRUE(program.prompter.scriptUsed()); // the dialog came back, then cancel
        EXPECT_EQ(QDir(dir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), beforeHere);
        EXPECT_EQ(QDir(parent).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), beforeParent);
        // Looks in the working folder for "b.dbf", which is what remains of a"b.dbf when the name
        // is cut at its quotation mark.
        EXPECT_FALSE(QFile::exists(QDir::current().filePath(QStringLiteral("b.dbf"))));
        EXPECT_EQ(stored(settings::BaseFile), QStringLiteral("discs.dbf"));
        EXPECT_EQ(stored(settings::BaseDir), dir());
        EXPECT_EQ(program.state.BaseDir, dir());
        EXPECT_EQ(program.state.BaseFile, QStringLiteral("discs.dbf"));
        EXPECT_EQ(names().size(), 3);
    }
}

// Only the blank is replaced: "discs (1).dbf" becomes "discs_(1).dbf", brackets included. The
// table then has to open under that name, and the comment shows that its memo was found too.
TEST_F(FileCommands, ANameWithBracketsFromTheBlankRenameOpens)
{
    program.folder.createCatalogue(QStringLiteral("src.dbf"), {Discs[0]});
    RealFileSystem files;
    files.rename(dir() + QStringLiteral("src.dbf"), dir() + QStringLiteral("discs (1).dbf"));
    files.rename(dir() + QStringLiteral("src.dbt"), dir() + QStringLiteral("discs (1).dbt"));
    program.prompter.openFile(dir() + QStringLiteral("discs (1).dbf")).answer(Answer::Yes);

    program.main().loadItemClick();

    EXPECT_FALSE(program.ended());
    EXPECT_EQ(program.prompter.messageTexts(), QStringList{errorText(3210)});
    EXPECT_EQ(stored(settings::BaseFile), QStringLiteral("discs_(1).dbf"));
    EXPECT_EQ(names(), QStringList{QStringLiteral("Doom")});
    EXPECT_EQ(program.main().commentText(), QStringLiteral("первый"));
}

// Runs the command twice. After No the last message is still the question and the discs are
// untouched. After Yes the last message is the closing information, which follows the question,
// and no rows are left.
TEST_F(FileCommands, ClearAsksAndOnlyYesEmptiesTheCatalogue)
{
    program.prompter.answer(Answer::No);
    program.main().clearItemClick();
    EXPECT_EQ(program.prompter.lastMessage()->text,
              QStringLiteral("Вы действительно хотите очистить базу данных?"));
    EXPECT_EQ(names().size(), 3);

    program.prompter.answer(Answer::Yes);
    program.main().clearItemClick();
    EXPECT_EQ(program.main().mainQuery().rowCount(), 0);
    const Asked* done = program.prompter.lastMessage();
    EXPECT_EQ(done->caption, QStringLiteral("Очистка базы"));
    EXPECT_EQ(done->text, QStringLiteral("Теперь база данных девственно чиста..."));
    EXPECT_EQ(done->icon, MessageIcon::Information);
}

} // namespace
