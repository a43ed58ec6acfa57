// SPDX-License-Identifier: GPL-3.0-or-later
// Giving a disc, taking it back, and deleting it.
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <algorithm>

#include "RecordsFixture.h"
#include "records/Tgiver.h"
#include "ui/PanelButton.h"
#include "view/CatalogueGrid.h"
#include "view/CatalogueModel.h"

namespace korvel::test {
namespace {

// Gives, returns and deletes discs through the program's windows, then compares the table on disk,
// the grid and the collected messages with what is expected. The rows go into the table first;
// then the grid is opened and moved to a row, because the commands act on the row the grid stands
// on. Settings are written before the window that depends on them is used. Tests that loop over
// cases empty the table at the start of each round, so the row numbers begin at one again.
class Lending : public RecordsFixture
{
protected:
    Tgiver& giver() { return *windows->giver; }

    // Rows count from 1. The move comes before the show, so the giver opens for the chosen disc.
    void openGiverOn(int row)
    {
        openGrid();
        grid().moveTo(row);
        giver().show();
    }

    // A helper that returns a value can't use ASSERT, so a wrong row count is only recorded. The
    // empty Row keeps front() from being called on an empty list; the caller's own comparisons
    // then fail instead of crashing.
    Row onlyRow()
    {
        const auto rows = rowsOnDisk();
        EXPECT_EQ(rows.size(), 1u);
        return rows.empty() ? Row() : rows.front();
    }
};

TEST_F(Lending, GiveWithAndWithoutAReturnDate)
{
    struct Case
    {
        bool noDate;
        QString expectedDue;
    };
    // The expected return date is the one typed below, 01.06.2024, or nothing when the box is
    // ticked.
    for (const Case& c : {Case{false, QStringLiteral("01.06.2024")}, Case{true, QString()}}) {
        run(QStringLiteral("delete * from ") + Table);
        // The apostrophes in this title and in the holder typed later would break a statement that
        // put text between quotes without escaping it. The old return date 01.02.2024 must not
        // survive either case.
        insert(QStringLiteral("D'Art"), QStringLiteral("Анна"), QStringLiteral("Анна"), {},
               QStringLiteral("01.02.2024"));
        // The stored setting starts as the opposite of the case. With noDate false the box opens
        // ticked, is unticked below, and the setting must read false after the give; a give that
        // never wrote it would be noticed.
        settings().writeSwitch(settings::NoDateOnGive, !c.noDate);
        openGiverOn(1);
        EXPECT_EQ(giver().nodate->isChecked(), !c.noDate); // as the setting says
        EXPECT_TRUE(giver().whr->currentText().isEmpty());
        giver().nodate->setChecked(c.noDate);
        EXPECT_EQ(giver().date1->isEnabled(), !c.noDate);
        // The date is set in both cases, also while the field is disabled. The second case thus
        // shows that the ticked box wins over a date that is there.
        giver().date1->setDate(QDate(2024, 6, 1));
        giver().whr->setEditText(QStringLiteral("O'Neil"));
        giver().okbtn->click();

        EXPECT_FALSE(giver().isVisible());
        const Row row = onlyRow();
        EXPECT_EQ(row[QStringLiteral("WHER")], QStringLiteral("O'Neil"));
        // The give date is the test's current day, 15.05.2024, not a date from the window.
        EXPECT_EQ(row[QStringLiteral("DAT")], QStringLiteral("15.05.2024"));
        EXPECT_EQ(row[QStringLiteral("DAT2")], c.expectedDue);
        // The fallback is the wrong answer on purpose, so a missing key fails here too.
        EXPECT_EQ(settings().readSwitch(settings::NoDateOnGive, !c.noDate), c.noDate);
        // The grid has been refreshed by now, yet it stands on the same row and shows the new
        // holder.
        EXPECT_EQ(grid().position(), 1);
        EXPECT_EQ(records::currentField(grid(), QStringLiteral("WHER")), QStringLiteral("O'Neil"));
    }
}

// The give is carried out before its setting is written: a settings file that
// refuses the write still leaves the grid showing what the table holds.
TEST_F(Lending, RefusedSettingsWriteAfterAGiveIsShownWithTheGridUpToDate)
{
    insert(QStringLiteral("A"), QStringLiteral("Анна"), QStringLiteral("Анна"));
    openGiverOn(1);
    giver().whr->setEditText(QStringLiteral("Борис"));
    const QString ini = state.ProgramDir + QStringLiteral("base.ini");
    // The file has to go first: mkdir fails while something else has that name.
    ASSERT_TRUE(QFile::remove(ini));
    ASSERT_TRUE(QDir().mkdir(ini)); // every write to base.ini now fails
    // An error message is part of this test, so the prompter is told before the click that causes
    // it.
    prompter.allowErrors(true);
    giver().okbtn->click();

    // One message for the refused setting, while the table and the grid both carry the new holder.
    EXPECT_EQ(prompter.errorTexts().size(), 1);
    EXPECT_EQ(onlyRow()[QStringLiteral("WHER")], QStringLiteral("Борис"));
    EXPECT_EQ(records::currentField(grid(), QStringLiteral("WHER")), QStringLiteral("Борис"));
    QDir(ini).removeRecursively();
}

TEST_F(Lending, NoHolderIsRefusedAndBackKeepsTheSetting)
{
    insert(QStringLiteral("A"), QStringLiteral("Анна"), QStringLiteral("Анна"));
    // Both discs have the same owner and differ in the holder, so the two entries expected below
    // can only come from the holders.
    insert(QStringLiteral("B"), QStringLiteral("Анна"), QStringLiteral("Вера"));
    settings().writeSwitch(settings::NoDateOnGive, true);
    openGiverOn(1);
    EXPECT_EQ(giver().whr->count(), 2); // the holders of the table
    // The box now differs from the stored setting. Neither the refused give nor the way back may
    // save it, so the setting must still be true at the end.
    giver().nodate->setChecked(false);
    giver().okbtn->click();
    // ASSERT stops the test here, since the next lines read through the pointer.
    ASSERT_NE(prompter.lastMessage(), nullptr);
    EXPECT_EQ(prompter.lastMessage()->text,
              QStringLiteral("Выберите пользователя, которому хотите отдать диск."));
    EXPECT_EQ(prompter.lastMessage()->caption, QStringLiteral("Отдать диск"));
    EXPECT_TRUE(giver().isVisible());

    giver().closebtn->click();
    EXPECT_FALSE(giver().isVisible());
    EXPECT_TRUE(settings().readSwitch(settings::NoDateOnGive, false));
    EXPECT_EQ(rowsOnDisk()[0][QStringLiteral("WHER")], QStringLiteral("Анна"));
}

TEST_F(Lending, GiveCommandShowsItsHintAndIgnoresAViewThatShrank)
{
    insert(QStringLiteral("A"), QStringLiteral("Анна"), QStringLiteral("Анна"));
    insert(QStringLiteral("B"), QStringLiteral("Анна"), QStringLiteral("Анна"));
    viewLines({QStringLiteral("select * from ") + Table, QStringLiteral("where wher='Анна'")});
    openGrid();
    // Row 2 is B. Once given to Борис it no longer matches the view's condition, one row remains,
    // and position 2 doesn't exist any more.
    grid().moveTo(2);
    QString hint;
    // The steps are handed over before the command is triggered, as they have to run while the
    // giver is on screen. The hint is read there because the panel returns to the database text
    // afterwards.
    whileShown(&giver(), [&] {
        hint = main().panelText(0);
        giver().whr->setEditText(QStringLiteral("Борис"));
        giver().okbtn->click();
    });
    main().giveItem->trigger();
    EXPECT_EQ(hint,
              QStringLiteral("Выберете кому и на какой срок вы хотите отдать выделенный диск"));
    EXPECT_TRUE(main().panelText(0).startsWith(QStringLiteral("Загружена база данных: ")))
        << main().panelText(0).toStdString();
    EXPECT_EQ(grid().rowCount(), 1); // B left the view; the move back was ignored
    EXPECT_TRUE(prompter.errorTexts().isEmpty());
}

// One disc, one user and what the return must do. Owner and holder equal means the disc is at
// home: a plain notice if that is the user, a question otherwise. When they differ, the user's own
// disc comes back silently, and someone else's brings a question with three buttons.
struct ReturnCase
{
    const char* name;
    QString owner;
    QString holder;
    std::optional<QString> user; // nullopt: no "Owner" key
    // Left empty when nothing is asked and also for the notice that has only an Ok button.
    std::optional<Answer> answer;
    QString question; // "" for none
    MessageButtons buttons;
    // BackHome means that the holder becomes the owner, the date becomes today and the return date
    // is cleared.
    enum { Unchanged, Deleted, BackHome } outcome;
};

TEST_F(Lending, ReturnDecidesByOwnerHolderAndUser)
{
    const QString atOwners = QStringLiteral(
        "Выделенный диск находится у его владельца (не у вас). Удалить диск из базы данных?");
    const QString backToOwner =
        QStringLiteral("Вы возвращаете диск его владельцу. Удалить диск из базы данных?");
    const QString yours = QStringLiteral("Выделенный диск сейчас находится у вас.");
    const QString anna = QStringLiteral("Анна"), boris = QStringLiteral("Борис"),
                  vera = QStringLiteral("Вера");
    using B = MessageButtons;
    // Names are compared with their letter case: owner "анна" and user "Анна" are two people, so
    // that case asks, and No writes "анна" as the holder. Without an Owner key no disc counts as
    // the user's, even one whose owner and holder are both Анна.
    const ReturnCase cases[] = {
        {"own disc at home", anna, anna, anna, {}, yours, B::Ok, ReturnCase::Unchanged},
        {"someone's at owner's, Yes", boris, boris, anna, Answer::Yes, atOwners, B::YesNo,
         ReturnCase::Deleted},
        {"someone's at owner's, No", boris, boris, anna, Answer::No, atOwners, B::YesNo,
         ReturnCase::Unchanged},
        {"lent to me, Yes", boris, anna, anna, Answer::Yes, backToOwner, B::YesNoCancel,
         ReturnCase::Deleted},
        {"lent to me, No", boris, anna, anna, Answer::No, backToOwner, B::YesNoCancel,
         ReturnCase::BackHome},
        {"with a third person, Cancel", boris, vera, anna, Answer::Cancel, backToOwner,
         B::YesNoCancel, ReturnCase::Unchanged},
        {"own lent disc", anna, vera, anna, {}, {}, B::Ok, ReturnCase::BackHome},
        {"letter case differs", QStringLiteral("анна"), anna, anna, Answer::No, backToOwner,
         B::YesNoCancel, ReturnCase::BackHome},
        {"no Owner key", anna, anna, std::nullopt, Answer::No, atOwners, B::YesNo,
         ReturnCase::Unchanged},
    };
    for (const ReturnCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh program folder state for each case.
        run(QStringLiteral("delete * from ") + Table);
        // The last case needs the Owner key to be absent, so the one written by the case before
        // must not linger.
        freshSettings();
        if (c.user)
            settings().writeText(settings::Owner, *c.user);
        // A bystander in row 1. The disc being returned is row 2, with an apostrophe in its title
        // and a return date whose clearing can be seen.
        insert(QStringLiteral("Первый"), anna, anna);
        insert(QStringLiteral("It's"), c.owner, c.holder, {}, QStringLiteral("01.02.2024"));
        // Cleared before the answer is scripted, so the message count below belongs to this case
        // alone.
        prompter.clear();
        if (c.answer)
            prompter.answer(*c.answer);
        openGrid();
        grid().moveTo(2);

        main().returnItemClick();

        // A scripted answer that nobody asked for is a failure as well.
        EXPECT_TRUE(prompter.scriptUsed());
        if (c.question.isEmpty()) {
            EXPECT_EQ(prompter.count(), 0);
        } else {
            ASSERT_EQ(prompter.count(), 1);
            EXPECT_EQ(prompter.lastMessage()->text, c.question);
            EXPECT_EQ(prompter.lastMessage()->caption, QStringLiteral("Возврат диска"));
            EXPECT_EQ(prompter.lastMessage()->buttons, c.buttons);
        }
        const auto rows = rowsOnDisk();
        if (c.outcome == ReturnCase::Deleted) {
            ASSERT_EQ(rows.size(), 1u);
            EXPECT_EQ(rows[0][QStringLiteral("NAM")], QStringLiteral("Первый"));
            // The disc is gone, so there is no second row for the checks below.
            continue;
        }
        ASSERT_EQ(rows.size(), 2u);
        const Row& disc = rows[1];
        if (c.outcome == ReturnCase::Unchanged) {
            EXPECT_EQ(disc[QStringLiteral("WHER")], c.holder);
            EXPECT_EQ(disc[QStringLiteral("DAT")], QStringLiteral("01.01.2024"));
            EXPECT_EQ(disc[QStringLiteral("DAT2")], QStringLiteral("01.02.2024"));
        } else {
            EXPECT_EQ(disc[QStringLiteral("WHER")], c.owner);
            EXPECT_EQ(disc[QStringLiteral("DAT")], QStringLiteral("15.05.2024"));
            EXPECT_EQ(disc[QStringLiteral("DAT2")], QString());
        }
        EXPECT_EQ(rows[0][QStringLiteral("DAT")], QStringLiteral("01.01.2024")); // untouched
    }
}

// The view matches no owner, so the grid has no current disc. The command still asks its question
// and gets a Yes, but the titled row outside the view must stay.
TEST_F(Lending, ReturnOnAnEmptyViewTouchesOnlyUntitledRows)
{
    insert(QStringLiteral("A"), QStringLiteral("Борис"), QStringLiteral("Борис"));
    viewLines({QStringLiteral("select * from ") + Table, QStringLiteral("where own='Никто'")});
    openGrid();
    prompter.answer(Answer::Yes);
    main().returnItemClick();
    EXPECT_TRUE(prompter.scriptUsed());
    EXPECT_EQ(rowsOnDisk().size(), 1u);
}

class DeleteDisc : public RecordsFixture
{
};

TEST_F(DeleteDisc, ConfirmDeleteDecidesWhetherToAsk)
{
    struct Case
    {
        const char* name;
        std::optional<bool> confirm; // nullopt: key missing
        std::optional<Answer> answer;
        bool deleted;
    };
    // A missing key behaves like a stored yes. The stored no deletes without any message, so that
    // case scripts no answer.
    const Case cases[] = {
        {"missing counts as yes, Yes", std::nullopt, Answer::Yes, true},
        {"yes, No", true, Answer::No, false},
        {"no: at once", false, std::nullopt, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        run(QStringLiteral("delete * from ") + Table);
        freshSettings();
        if (c.confirm)
            settings().writeSwitch(settings::ConfirmDelete, *c.confirm);
        insert(QStringLiteral("A"), QStringLiteral("Анна"), QStringLiteral("Анна"));
        insert(QStringLiteral("Rock'n'Roll"), QStringLiteral("Анна"), QStringLiteral("Анна"));
        prompter.clear();
        if (c.answer)
            prompter.answer(*c.answer);
        openGrid();
        grid().moveTo(2);

        main().deleteItemClick();

        EXPECT_TRUE(prompter.scriptUsed());
        if (c.answer) {
            ASSERT_EQ(prompter.count(), 1);
            EXPECT_EQ(prompter.lastMessage()->text, QStringLiteral("Удалить выделенный диск?"));
            EXPECT_EQ(prompter.lastMessage()->caption, QStringLiteral("Удаление диска"));
            // No is the default button, so a hasty Enter keeps the disc.
            EXPECT_EQ(prompter.lastMessage()->buttons, MessageButtons::YesNoDefaultNo);
        } else {
            EXPECT_EQ(prompter.count(), 0);
        }
        // The table and the grid are counted separately: a deletion that didn't refresh the grid
        // would pass the first check and fail the second.
        EXPECT_EQ(rowsOnDisk().size(), c.deleted ? 1u : 2u);
        EXPECT_EQ(grid().rowCount(), c.deleted ? 1 : 2);
    }
}

// Deletion goes by title. The grid stands on row 3, the second "A", which belongs to Борис; Анна's
// "A" in row 1 goes with it and only "B" is left.
TEST_F(DeleteDisc, RowsSharingATitleGoTogether)
{
    settings().writeSwitch(settings::ConfirmDelete, false);
    insert(QStringLiteral("A"), QStringLiteral("Анна"), QStringLiteral("Анна"));
    insert(QStringLiteral("B"), QStringLiteral("Анна"), QStringLiteral("Анна"));
    insert(QStringLiteral("A"), QStringLiteral("Борис"), QStringLiteral("Борис"));
    openGrid();
    grid().moveTo(3);
    main().deleteItemClick();
    const auto rows = rowsOnDisk();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][QStringLiteral("NAM")], QStringLiteral("B"));
}

// The grid shows the old rows until the new ones replace them: a command that
// changed the catalogue never shows an empty grid in between.
TEST_F(Lending, TheGridIsNeverEmptiedWhileAChangeIsShown)
{
    insert(QStringLiteral("A"), QStringLiteral("Анна"), QStringLiteral("Анна"));
    insert(QStringLiteral("B"), QStringLiteral("Анна"), QStringLiteral("Анна"));
    openGiverOn(2);
    std::vector<Query::Event> events;
    // Connected after the grid was opened, so only the events of the give are collected.
    QObject::connect(&main(), &Tmain::mainQueryEvent,
                     [&events](Query::Event event) { events.push_back(event); });
    giver().whr->setEditText(QStringLiteral("Борис"));
    giver().okbtn->click();

    EXPECT_EQ(std::count(events.begin(), events.end(), Query::Event::Closed), 0);
    // The new rows arrive by one opening with no closing before it, and the grid stays on row 2.
    EXPECT_EQ(std::count(events.begin(), events.end(), Query::Event::Opened), 1);
    EXPECT_EQ(grid().position(), 2);
    EXPECT_EQ(grid().field(QStringLiteral("WHER")), QStringLiteral("Борис"));
    EXPECT_EQ(main().grid->catalogue()->rowCount(), 2);
}

} // namespace
} // namespace korvel::test
