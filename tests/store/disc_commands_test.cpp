// SPDX-License-Identifier: GPL-3.0-or-later
// The record commands' steps on a real catalogue table, without windows.
#include "store/DiscCommands.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "store/CatalogueFiles.h"
#include "store/engine/Connection.h"
#include "store/engine/FileSystem.h"
#include "store/engine/Query.h"
#include "store/engine/ShortDate.h"
#include "store/engine/StoreError.h"

namespace korvel::records {
namespace {

const QString T = QStringLiteral("discs.dbf");
const QDate Today(2024, 12, 19);
const QDate Due(2025, 1, 5);

// Runs the commands against real files in a temporary folder, then compares the whole table
// through rows(). Comparing all rows also catches a command that changes a disc it should leave
// alone.
class DiscCommandsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Pinned before any command runs, because both the written date literals and the dates
        // expected from rows() use this form.
        ShortDate::setFormatForTesting(QStringLiteral("dd.MM.yyyy"));
        const QString dir = temp.path() + QLatin1Char('/');
        // The table file is made first; only then is the connection pointed at its folder and
        // opened.
        catalogue_files::create(connection, dir, T);
        connection.setConnectionText(Connection::connectionTextFor(dir));
        connection.connect();
    }
    void TearDown() override { ShortDate::setFormatForTesting(QString()); }

    // The recording date differs from Today, so a command that rewrites dat is visible in the row.
    static NewDisc disc(const QString& title, const QString& owner, const QString& holder)
    {
        NewDisc d;
        d.title = title;
        d.type = QStringLiteral("Фильм");
        d.owner = owner;
        d.user = holder;
        d.recorded = QDate(2024, 1, 2);
        d.returnBy = Due;
        d.comment = QStringLiteral("note");
        return d;
    }

    // Every row as "NAM|OWN|WHER|DAT|DAT2|COMM".
    QStringList rows()
    {
        // A query of its own leaves the shared one as the command left it, which the first test
        // checks after calling this.
        Query q(connection);
        q.addLine(QStringLiteral("select * from ") + T);
        q.open();
        QStringList result;
        for (q.first(); !q.eof(); q.next()) {
            QStringList cells;
            // A date that is not set gives an empty cell, so a row without return date and comment
            // ends in two bars.
            for (const char* f : {"NAM", "OWN", "WHER", "DAT", "DAT2", "COMM"})
                cells << q.field(QString::fromLatin1(f));
            result << cells.join(QLatin1Char('|'));
        }
        return result;
    }

    // Declared before the connection, so it is destroyed after it, when the files are no longer in
    // use.
    QTemporaryDir temp;
    Connection connection{std::make_shared<RealFileSystem>()};
    Query query{connection};
    // An edit takes one and a give returns one; these tests do not check its contents.
    loans::HistoryChange history;
};

// Titles are compared whole, so Aliens goes in beside Alien. The refused third add leaves the
// first row with Анна's values.
TEST_F(DiscCommandsTest, AddWritesANewTitleAndRefusesOneThatExists)
{
    EXPECT_EQ(addUnlessTitleExists(query, T, disc("Alien", "Анна", "Анна")), AddOutcome::Added);
    EXPECT_EQ(addUnlessTitleExists(query, T, disc("Aliens", "Борис", "Борис")), AddOutcome::Added);
    // The same title again, with other values: nothing is written.
    EXPECT_EQ(addUnlessTitleExists(query, T, disc("Alien", "Борис", "Вера")),
              AddOutcome::TitleExists);
    EXPECT_EQ(rows(), (QStringList{"Alien|Анна|Анна|02.01.2024|05.01.2025|note",
                                   "Aliens|Борис|Борис|02.01.2024|05.01.2025|note"}));
    // The caller's query must be closed again even after the refused add, ready for the next
    // command.
    EXPECT_FALSE(query.isOpen());
}

// A letter the catalogue's character set lacks is refused before anything is
// written, in the words of the dialog, with a letter to type instead.
TEST_F(DiscCommandsTest, ALetterTheCatalogueCannotKeepIsNamedWithItsFieldAndAReplacement)
{
    struct Case
    {
        // A plain function pointer is enough, as the lambdas capture nothing.
        void (*change)(NewDisc&);
        // Part of the message, or all of it, looked for with contains().
        const char* says;
    };
    const Case cases[] = {
        {[](NewDisc& d) { d.title = QStringLiteral("Amélie"); },
         "Знак «é» в названии диска нельзя сохранить в этом каталоге: он хранит только русские и "
         "латинские буквы, цифры и обычные знаки (кодировка Windows-1251). Замените его, "
         "например, на «e»."},
        {[](NewDisc& d) { d.genre = QStringLiteral("Ñandú"); }, "«Ñ» в жанре"},
        {[](NewDisc& d) { d.owner = QStringLiteral("Zoë"); }, "«ë» в имени владельца"},
        {[](NewDisc& d) { d.user = QStringLiteral("Łukasz"); }, "«Ł» в имени того, у кого диск"},
        {[](NewDisc& d) { d.comment = QStringLiteral("Straße"); },
         "«ß» в комментарии нельзя сохранить в этом каталоге: он хранит только русские и "
         "латинские буквы, цифры и обычные знаки (кодировка Windows-1251). Уберите этот знак "
         "или замените его другим."},
        {[](NewDisc& d) { d.comment = QStringLiteral("🎵"); }, "«🎵» в комментарии"},
    };
    for (const Case& c : cases) {
        NewDisc d = disc(QStringLiteral("Alien"), QStringLiteral("Анна"), QStringLiteral("Анна"));
        c.change(d);
        // Caught by hand because the kind and the text are both checked; the failure line is
        // reached only when nothing was thrown.
        try {
            addUnlessTitleExists(query, T, d);
            ADD_FAILURE() << c.says << ": added";
        } catch (const StoreError& error) {
            EXPECT_EQ(error.kind(), StoreError::Kind::Refused);
            EXPECT_TRUE(error.text().contains(QString::fromUtf8(c.says)))
                << error.text().toStdString();
        }
        // Nothing may be left behind, which also lets the next case start from an empty table.
        EXPECT_TRUE(rows().isEmpty());
    }
    // The same words for an edit.
    addUnlessTitleExists(query, T, disc("Alien", "Анна", "Анна"));
    // Only the title is unacceptable here, and the row must keep its old title and dates after the
    // refusal.
    EditedDisc edit;
    edit.key = QStringLiteral("Alien");
    edit.title = QStringLiteral("Alién");
    edit.owner = edit.user = QStringLiteral("Анна");
    edit.recorded = QDate(2024, 1, 2);
    try {
        applyEditUnlessTitleTaken(query, T, edit, history);
        ADD_FAILURE() << "edited";
    } catch (const StoreError& error) {
        EXPECT_TRUE(error.text().startsWith(QStringLiteral("Знак «é» в названии диска")));
    }
    EXPECT_EQ(rows(), QStringList{QStringLiteral("Alien|Анна|Анна|02.01.2024|05.01.2025|note")});
}

// The second disc shows whether the update touches more than the row named by the key. With no
// return date set, the old 05.01.2025 is cleared, and the emptied comment replaces «note», so the
// first row ends in two bars.
TEST_F(DiscCommandsTest, EditRewritesTheRowOfTheTitleTheEditBeganWith)
{
    addUnlessTitleExists(query, T, disc("Alien", "Анна", "Анна"));
    addUnlessTitleExists(query, T, disc("Heat", "Анна", "Анна"));
    EditedDisc edit;
    edit.key = QStringLiteral("Alien");
    edit.title = QStringLiteral("Alien 2");
    edit.type = QStringLiteral("Фильм");
    edit.owner = QStringLiteral("Анна");
    edit.user = QStringLiteral("Борис");
    edit.recorded = Today;
    edit.hadComment = true; // emptied: written as the empty text
    EXPECT_EQ(applyEditUnlessTitleTaken(query, T, edit, history), EditOutcome::Applied);
    EXPECT_EQ(rows(), (QStringList{"Alien 2|Анна|Борис|19.12.2024||",
                                   "Heat|Анна|Анна|02.01.2024|05.01.2025|note"}));
}

TEST_F(DiscCommandsTest, EditRefusesAnotherDiscsTitleButNotItsOwnOrAnotherLetterCase)
{
    addUnlessTitleExists(query, T, disc("Alien", "Анна", "Анна"));
    addUnlessTitleExists(query, T, disc("Heat", "Анна", "Анна"));
    // Taken before the refused edits, to prove that they change nothing.
    const QStringList before = rows();
    EditedDisc edit;
    edit.key = QStringLiteral("Heat");
    edit.type = QStringLiteral("Фильм");
    edit.owner = QStringLiteral("Анна");
    edit.user = QStringLiteral("Вера");
    edit.recorded = Today;
    edit.returnBy = Due;
    edit.comment = QStringLiteral("note");
    edit.hadComment = true;
    // Trailing blanks do not make a new title: «Alien» followed by two blanks still counts as the
    // other disc's.
    for (const char* taken : {"Alien", "Alien  "}) {
        edit.title = QString::fromUtf8(taken);
        EXPECT_EQ(applyEditUnlessTitleTaken(query, T, edit, history), EditOutcome::TitleExists)
            << taken;
    }
    EXPECT_EQ(rows(), before);

    // The clash is with the edited row itself, so the edit goes through.
    edit.title = QStringLiteral("Heat "); // its own title, padded
    EXPECT_EQ(applyEditUnlessTitleTaken(query, T, edit, history), EditOutcome::Applied);
    // The key without the blank still finds the row just saved with one. Letter case does count,
    // so ALIEN is free although Alien exists.
    edit.key = QStringLiteral("Heat");
    edit.title = QStringLiteral("ALIEN");
    EXPECT_EQ(applyEditUnlessTitleTaken(query, T, edit, history), EditOutcome::Applied);
    EXPECT_EQ(rows(), (QStringList{"Alien|Анна|Анна|02.01.2024|05.01.2025|note",
                                   "ALIEN|Анна|Вера|19.12.2024|05.01.2025|note"}));
}

// Giving changes wher, dat and dat2 and leaves owner and comment alone. The second give has no
// return date and must clear the one the first give wrote.
TEST_F(DiscCommandsTest, GiveRecordsTheHolderAndTheReturnDate)
{
    addUnlessTitleExists(query, T, disc("Alien", "Анна", "Анна"));
    history = give(query, T, QStringLiteral("Alien"), QStringLiteral("Борис"), Today, Due);
    EXPECT_EQ(rows(), QStringList{"Alien|Анна|Борис|19.12.2024|05.01.2025|note"});
    history = give(query, T, QStringLiteral("Alien"), QStringLiteral("Вера"), Today, std::nullopt);
    EXPECT_EQ(rows(), QStringList{"Alien|Анна|Вера|19.12.2024||note"});
}

struct ReturnRow
{
    ReturnCase returnCase;
    Answer answer;
    QStringList after; // the table after the statement ran
};

// Yes deletes the row in both cases that offer it. No differs: at the owner's it leaves the disc
// as it is, while for BackToOwner it records the return, and there only Cancel changes nothing.
// The return case is passed in directly, so the same starting row serves all seven.
TEST_F(DiscCommandsTest, ReturnCaseAndAnswerDecideWhatHappensToTheDisc)
{
    const QString away = QStringLiteral("Alien|Анна|Борис|02.01.2024|05.01.2025|note");
    const QString back = QStringLiteral("Alien|Анна|Анна|19.12.2024||note");
    const ReturnRow cases[] = {
        {ReturnCase::AlreadyYours, Answer::Ok, {away}},
        {ReturnCase::AtOwners, Answer::Yes, {}},
        {ReturnCase::AtOwners, Answer::No, {away}},
        {ReturnCase::BackToOwner, Answer::Yes, {}},
        {ReturnCase::BackToOwner, Answer::No, {back}},
        {ReturnCase::BackToOwner, Answer::Cancel, {away}},
        {ReturnCase::OwnComesBack, Answer::Ok, {back}},
    };
    for (const ReturnRow& c : cases) {
        // Puts case and answer into one number, case times ten plus answer, to tell which row of
        // the table failed.
        SCOPED_TRACE(static_cast<int>(c.returnCase) * 10 + static_cast<int>(c.answer));
        // Without this the row of the previous case could remain, and the add below would be
        // refused because the title exists.
        Query wipe(connection);
        wipe.addLine(QStringLiteral("delete * from ") + T);
        wipe.execute();
        addUnlessTitleExists(query, T, disc("Alien", "Анна", "Борис"));
        // This only builds the text; the test runs it itself, and an empty text means there is
        // nothing to run.
        const QString statement = returnStatement(
            c.returnCase, c.answer, T, QStringLiteral("Alien"), QStringLiteral("Анна"), Today);
        // The statement must be empty exactly when the row is expected to stay untouched.
        EXPECT_EQ(statement.isEmpty(), c.after == QStringList{away});
        if (!statement.isEmpty()) {
            Query run(connection);
            run.addLine(statement);
            run.execute();
        }
        EXPECT_EQ(rows(), c.after);
    }
}

} // namespace
} // namespace korvel::records
