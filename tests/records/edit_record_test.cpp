// SPDX-License-Identifier: GPL-3.0-or-later
// The edit dialog and the comment viewer on the grid's current row.
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTest>

#include "RecordsFixture.h"
#include "records/Tcomment.h"
#include "records/Tredact.h"
#include "ui/PanelButton.h"

namespace korvel::test {
namespace {

// Works the edit dialog and the comment viewer on a chosen grid row and checks what is stored,
// shown or refused. A test inserts rows, calls openOn() with a row number, changes some fields and
// presses addbtn, which applies the edit and closes the dialog on success. The row to update is
// found by the title it had at opening, held in key(), so the title field can be changed freely.
// The deldate box lives in one dialog object across openings, so tests set it before opening to
// imitate an earlier use and after opening to act as the user.
class EditRecord : public RecordsFixture
{
protected:
    // Refers to the fixture's own dialog, so a test may set its widgets before the first opening
    // as well as between openings.
    Tredact& edit() { return *windows->redact; }

    // Opens the dialog on row number row of the grid.
    void openOn(int row)
    {
        // The grid must be open and on the wanted row before show(), since the dialog fills itself
        // from the current row. Rows are counted from 1.
        openGrid();
        grid().moveTo(row);
        edit().show();
    }

    // The result points into the caller's vector, so that vector has to be kept in a variable for
    // as long as the row is used. The title must match exactly; with no match the result is null,
    // which callers check first.
    const Row* find(const std::vector<Row>& rows, const QString& title)
    {
        for (const Row& row : rows)
            if (row[QStringLiteral("NAM")] == title)
                return &row;
        return nullptr;
    }
};

TEST_F(EditRecord, OpensOnTheCurrentRowWithItsReturnDateInThePicker)
{
    insert(QStringLiteral("A"), QStringLiteral("Анна"), QStringLiteral("Анна"));
    insert(QStringLiteral("O'Hara"), QStringLiteral("Борис"), QStringLiteral("Вера"),
           QStringLiteral("заметка"), QStringLiteral("01.02.2024"));
    openOn(2);
    // The key is the plain title, apostrophe included, with no quoting added.
    EXPECT_EQ(edit().key(), QStringLiteral("O'Hara"));
    EXPECT_EQ(edit().name1->text(), QStringLiteral("O'Hara"));
    EXPECT_EQ(edit().type1->currentText(), QStringLiteral("Игры"));
    EXPECT_EQ(edit().gen1->currentText(), QStringLiteral("RPG"));
    EXPECT_EQ(edit().own->currentText(), QStringLiteral("Борис"));
    EXPECT_EQ(edit().whr->currentText(), QStringLiteral("Вера"));
    EXPECT_EQ(edit().Memo1->toPlainText(), QStringLiteral("заметка"));
    EXPECT_EQ(edit().date1->date(), QDate(2024, 2, 1));
    // Анна and Борис own discs; Вера only holds one and does not count here.
    EXPECT_EQ(edit().own->count(), 2); // the value list of the owners
}

TEST_F(EditRecord, UpdateFormFollowsDeldateCommentAndHadComment)
{
    struct Case
    {
        bool erase;
        QString storedComment;
        QString newComment;
        QString expectedDue;
    };
    // Covers the box ticked and unticked against a comment that is replaced, removed, added or
    // absent both before and after.
    const Case cases[] = {
        {false, QStringLiteral("old"), QStringLiteral("new"), QStringLiteral("01.06.2024")},
        {false, QStringLiteral("old"), QString(), QStringLiteral("01.06.2024")},
        {false, QString(), QString(), QStringLiteral("01.06.2024")},
        {true, QString(), QStringLiteral("new"), QString()},
        {true, QStringLiteral("old"), QString(), QString()},
        {true, QString(), QString(), QString()},
    };
    int n = 0;
    for (const Case& c : cases) {
        // The apostrophe puts the update's lookup by title to the test as well. The number keeps
        // titles distinct and equals the row to open, as each pass adds one row at the end.
        const QString title = QStringLiteral("It's %1").arg(++n);
        insert(title, QStringLiteral("Анна"), QStringLiteral("Борис"), c.storedComment,
               QStringLiteral("01.02.2024"));
        openOn(n);
        ASSERT_EQ(edit().key(), title);
        // Set after opening, because opening adjusts the box to the row and would override an
        // earlier choice.
        edit().deldate->setChecked(c.erase);
        EXPECT_EQ(edit().date1->isEnabled(), !c.erase);
        // Also done while the picker is disabled: with the box ticked, 1 June must not reach the
        // row and DAT2 comes out empty.
        edit().date1->setDate(QDate(2024, 6, 1));
        edit().Memo1->setPlainText(c.newComment);
        edit().gen1->setEditText(QStringLiteral("Шутер"));
        edit().addbtn->click();
        // Unlike the add dialog, which stays open for the next disc, this one closes once the edit
        // is stored.
        EXPECT_FALSE(edit().isVisible());

        const auto rows = rowsOnDisk();
        const Row* row = find(rows, title);
        ASSERT_NE(row, nullptr) << title.toStdString();
        EXPECT_EQ((*row)[QStringLiteral("GEN")], QStringLiteral("Шутер"));
        // Applying an edit stamps DAT with today's date, replacing the one the row was inserted
        // with.
        EXPECT_EQ((*row)[QStringLiteral("DAT")], QStringLiteral("15.05.2024"));
        EXPECT_EQ((*row)[QStringLiteral("DAT2")], c.expectedDue) << title.toStdString();
        // An empty new comment has to erase the stored one: in the second case "old" becomes an
        // empty text.
        EXPECT_EQ((*row)[QStringLiteral("COMM")], c.newComment) << title.toStdString();
    }
    EXPECT_TRUE(prompter.messageTexts().isEmpty());
}

TEST_F(EditRecord, PickerShowsTheStoredReturnDateAndAnUntouchedApplyKeepsIt)
{
    struct Case
    {
        QString holder;
        QString storedDue;
        bool deldateBefore; // the box as the last opening left it
        QDate shown;        // what the picker shows
    };
    // A stored date is shown whatever state the box was left in. Without one, the picker holds
    // today, whether or not owner and holder are the same person.
    const Case cases[] = {
        {QStringLiteral("Борис"), QStringLiteral("01.03.2024"), false, QDate(2024, 3, 1)},
        {QStringLiteral("Борис"), QStringLiteral("01.03.2024"), true, QDate(2024, 3, 1)},
        {QStringLiteral("Борис"), QString(), false, Today},
        {QStringLiteral("Анна"), QString(), false, Today},
        {QStringLiteral("Анна"), QString(), true, Today},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString title = QStringLiteral("Disc %1").arg(++n);
        insert(title, QStringLiteral("Анна"), c.holder, {}, c.storedDue);
        // Done before opening, to put the box in the state an earlier use could have left.
        edit().deldate->setChecked(c.deldateBefore);
        openOn(n);
        ASSERT_EQ(edit().key(), title);
        EXPECT_EQ(edit().date1->date(), c.shown) << title.toStdString();
        // Changing just the genre proves the row is really written while the return date is left
        // alone.
        edit().gen1->setEditText(QStringLiteral("Шутер"));
        edit().addbtn->click();
        EXPECT_FALSE(edit().isVisible());
        const auto rows = rowsOnDisk();
        const Row* row = find(rows, title);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ((*row)[QStringLiteral("GEN")], QStringLiteral("Шутер"));
        EXPECT_EQ((*row)[QStringLiteral("DAT")], QStringLiteral("15.05.2024"));
        // In the third case date() is today, yet the stored text must stay empty: the date the
        // picker merely holds is not to be taken for the user's choice.
        EXPECT_EQ((*row)[QStringLiteral("DAT2")], c.storedDue) << title.toStdString();
    }
}

TEST_F(EditRecord, AChangedPickerOrBoxStillDecidesTheReturnDate)
{
    insert(QStringLiteral("A"), QStringLiteral("Анна"), QStringLiteral("Борис"), {},
           QStringLiteral("01.03.2024"));
    insert(QStringLiteral("B"), QStringLiteral("Анна"), QStringLiteral("Борис"));
    edit().deldate->setChecked(false);
    openOn(1);
    // The first disc has a stored date, so the tick must remove it. The second goes the other way,
    // from no date to one picked by hand.
    edit().deldate->setChecked(true);
    edit().addbtn->click();
    openOn(2);
    // Unticked first because a ticked box would keep the date picked on the next line from being
    // stored.
    edit().deldate->setChecked(false);
    edit().date1->setDate(QDate(2024, 7, 1));
    edit().addbtn->click();
    const auto rows = rowsOnDisk();
    EXPECT_EQ(rows[0][QStringLiteral("DAT2")], QString());
    EXPECT_EQ(rows[1][QStringLiteral("DAT2")], QStringLiteral("01.07.2024"));
}

TEST_F(EditRecord, RenameOntoAnotherDiscsTitleIsRefusedAndKeepsTheInput)
{
    insert(QStringLiteral("Матрица"), QStringLiteral("Анна"), QStringLiteral("Анна"));
    insert(QStringLiteral("O'Neil's Best"), QStringLiteral("Борис"), QStringLiteral("Борис"));
    openOn(2);
    edit().name1->setText(QStringLiteral("Матрица"));
    edit().gen1->setEditText(QStringLiteral("Шутер"));
    edit().addbtn->click();
    // The clash is found before anything is written, so the new genre is not stored either: on
    // disk the row keeps its old title and RPG.
    EXPECT_EQ(prompter.messageTexts(),
              QStringList{QStringLiteral("Диск с таким названием уже существует!")});
    EXPECT_TRUE(edit().isVisible());
    EXPECT_EQ(edit().name1->text(), QStringLiteral("Матрица"));
    EXPECT_EQ(edit().gen1->currentText(), QStringLiteral("Шутер"));
    auto rows = rowsOnDisk();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1][QStringLiteral("NAM")], QStringLiteral("O'Neil's Best"));
    EXPECT_EQ(rows[1][QStringLiteral("GEN")], QStringLiteral("RPG"));

    // Another letter case is another title; keeping the disc's own title is no clash.
    edit().name1->setText(QStringLiteral("МАТРИЦА"));
    // The retry still aims at O'Neil's Best, since the refused rename left the dialog tied to its
    // old title.
    edit().addbtn->click();
    EXPECT_FALSE(edit().isVisible());
    // Here the title stays as it is and only the user changes, so the check has to leave out the
    // disc being edited or it would clash with itself.
    openOn(1);
    edit().whr->setEditText(QStringLiteral("Вера"));
    edit().addbtn->click();
    EXPECT_FALSE(edit().isVisible());
    rows = rowsOnDisk();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][QStringLiteral("NAM")], QStringLiteral("Матрица"));
    EXPECT_EQ(rows[0][QStringLiteral("WHER")], QStringLiteral("Вера"));
    EXPECT_EQ(rows[1][QStringLiteral("NAM")], QStringLiteral("МАТРИЦА"));
    EXPECT_EQ(rows[1][QStringLiteral("WHER")], QStringLiteral("Борис"));
    // Still the one message from the first attempt; both later edits went through silently.
    EXPECT_EQ(prompter.messageTexts().size(), 1);
}

TEST_F(EditRecord, DeldateIsKeptBetweenOpeningsAndTickedByOwnerEqualToUser)
{
    insert(QStringLiteral("A"), QStringLiteral("Анна"), QStringLiteral("Анна"));
    insert(QStringLiteral("B"), QStringLiteral("Анна"), QStringLiteral("Борис"));
    edit().deldate->setChecked(false);
    openOn(1);
    QMouseEvent move(QEvent::MouseMove, QPointF(2, 2), QPointF(2, 2), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    // Owner and user are both Анна, so after the move the box has to be ticked, as in the add
    // dialog.
    QCoreApplication::sendEvent(edit().GroupBox1, &move);
    EXPECT_TRUE(edit().deldate->isChecked());
    edit().closebtnClick();

    // Owner and user differ on this row, yet the box is still ticked, so applying stores no return
    // date.
    openOn(2);
    EXPECT_TRUE(edit().deldate->isChecked());
    EXPECT_FALSE(edit().date1->isEnabled());
    edit().addbtn->click();
    EXPECT_EQ(rowsOnDisk()[1][QStringLiteral("DAT2")], QString());
}

TEST_F(EditRecord, ReturnsToTheRememberedRowAndIgnoresAViewThatShrank)
{
    for (const char* title : {"A", "B", "C"})
        insert(QLatin1String(title), QStringLiteral("Анна"), QStringLiteral("Анна"));
    openOn(2);
    edit().type1->setEditText(QStringLiteral("Софт"));
    edit().addbtn->click();
    // Applying reloads the grid, and the dialog then takes it back to the row it was opened on,
    // not to the first or last one.
    EXPECT_EQ(grid().position(), 2);

    viewLines({QStringLiteral("select * from ") + Table, QStringLiteral("where own='Анна'")});
    // Opens the third of Анна's three discs. Giving it to Борис drops it from the filtered view,
    // so two rows are left and the remembered row 3 no longer exists; this must raise no error.
    openOn(3);
    edit().own->setEditText(QStringLiteral("Борис"));
    edit().addbtn->click();
    EXPECT_EQ(grid().rowCount(), 2);
    EXPECT_TRUE(prompter.errorTexts().isEmpty());
}

TEST_F(EditRecord, EmptyRequiredFieldWritesNothing)
{
    insert(QStringLiteral("A"), QStringLiteral("Анна"), QStringLiteral("Анна"));
    openOn(1);
    edit().whr->setEditText(QString());
    edit().addbtn->click();
    EXPECT_TRUE(edit().isVisible());
    // A stored edit would have changed DAT to 15.05.2024, so the old date shows that the row was
    // not touched.
    EXPECT_EQ(rowsOnDisk()[0][QStringLiteral("DAT")], QStringLiteral("01.01.2024"));
    EXPECT_EQ(prompter.messageTexts(),
              QStringList{
                  QStringLiteral("Введено слишком мало параметров.\rНе заполнено: у кого диск.")});
    // Only what is empty is named.
    edit().whr->setEditText(QStringLiteral("Анна"));
    edit().type1->setEditText(QString());
    edit().own->setEditText(QString());
    edit().addbtn->click();
    // value(1) yields an empty text if there is no second message, so the check fails cleanly
    // instead of indexing out of range.
    EXPECT_EQ(prompter.messageTexts().value(1),
              QStringLiteral("Введено слишком мало параметров.\rНе заполнено: тип, владелец."));
}

TEST_F(EditRecord, StoreRefusalKeepsTheDialogAndTheKey)
{
    prompter.allowErrors(true);
    insert(QStringLiteral("A"), QStringLiteral("Анна"), QStringLiteral("Анна"));
    openOn(1);
    // The rename is valid by itself; the comment set next is what the store refuses. The edit has
    // to fail as a whole.
    edit().name1->setText(QStringLiteral("B"));
    edit().Memo1->setPlainText(QStringLiteral("漢字"));
    edit().addbtn->click();
    EXPECT_EQ(prompter.errorTexts().size(), 1);
    EXPECT_TRUE(edit().isVisible());
    EXPECT_EQ(edit().name1->text(), QStringLiteral("B"));

    // The second try works only if the dialog still looks for A. Had the refused attempt switched
    // the key to B, no row would match and the rename would be lost.
    edit().Memo1->setPlainText(QStringLiteral("ок"));
    edit().addbtn->click();
    EXPECT_FALSE(edit().isVisible());
    const auto rows = rowsOnDisk();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][QStringLiteral("NAM")], QStringLiteral("B"));
    EXPECT_EQ(rows[0][QStringLiteral("COMM")], QStringLiteral("ок"));
}

TEST_F(EditRecord, EmptyViewOpensEmptyAndTouchesOnlyUntitledRows)
{
    insert(QStringLiteral("A"), QStringLiteral("Анна"), QStringLiteral("Анна"));
    // No disc has this owner, so the grid is empty and openOn(1) has no row to go to.
    viewLines({QStringLiteral("select * from ") + Table, QStringLiteral("where own='Никто'")});
    openOn(1);
    EXPECT_TRUE(edit().name1->text().isEmpty());
    EXPECT_TRUE(edit().own->currentText().isEmpty());
    edit().name1->setText(QStringLiteral("X"));
    edit().type1->setEditText(QStringLiteral("Игры"));
    edit().own->setEditText(QStringLiteral("Анна"));
    edit().whr->setEditText(QStringLiteral("Анна"));
    // Applying updates existing rows and never inserts one. With no row behind the dialog, the
    // filled-in X must neither appear as a new disc nor overwrite A.
    edit().addbtn->click();
    const auto rows = rowsOnDisk();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][QStringLiteral("NAM")], QStringLiteral("A"));
}

TEST_F(EditRecord, CommandAndDoubleClickOpenTheDialog)
{
    insert(QStringLiteral("A"), QStringLiteral("Анна"), QStringLiteral("Анна"));
    openGrid();
    QString hint;
    bool shown = false;
    // The callback runs while the dialog is up and must be registered before the command, which
    // returns only after the dialog has closed. If the dialog never opens, shown stays false and
    // the check fails.
    whileShown(&edit(), [&] {
        hint = main().panelText(0);
        shown = edit().isVisible();
    });
    main().editItem->trigger();
    EXPECT_TRUE(shown);
    EXPECT_EQ(hint, QStringLiteral("Редактирование записи"));
    EXPECT_TRUE(main().panelText(0).startsWith(QStringLiteral("Загружена база данных: ")))
        << main().panelText(0).toStdString();

    // Cleared so that the result of the menu command can't pass for that of the double click.
    shown = false;
    whileShown(&edit(), [&] { shown = edit().isVisible(); });
    ASSERT_TRUE(main().doubleClickEdits()); // "edit" is the default action
    main().gridDoubleClick();
    EXPECT_TRUE(shown);
}

TEST_F(EditRecord, CommentViewerShowsTheCurrentRowsComment)
{
    insert(QStringLiteral("A"), QStringLiteral("Анна"), QStringLiteral("Анна"));
    insert(QStringLiteral("B"), QStringLiteral("Анна"), QStringLiteral("Анна"),
           QStringLiteral("первая строка"));
    openGrid();
    // The first row was given no comment, so finding the text shows that the viewer follows the
    // current row.
    grid().moveTo(2);
    Tcomment& viewer = *windows->comment;
    QString shownText;
    bool readOnly = false;
    // Text and read-only state are copied before the close button is clicked, since commentClick()
    // comes back only when the viewer is gone.
    whileShown(&viewer, [&] {
        shownText = viewer.Memo1->toPlainText();
        readOnly = viewer.Memo1->isReadOnly();
        viewer.closebtn->click();
    });
    main().commentClick();
    EXPECT_EQ(shownText, QStringLiteral("первая строка"));
    EXPECT_TRUE(readOnly);
    EXPECT_FALSE(viewer.isVisible());
}

TEST_F(EditRecord, TheReturnDateBoxAndPickerShowWhatApplyWouldStore)
{
    struct Case
    {
        QString storedDue;
        bool deldateBefore; // the box as the last opening left it
        bool ticked;
        QString shownText; // what the picker reads
    };
    // The stored date alone decides: with one the box opens unticked and the picker shows it;
    // without one the box opens ticked and the picker reads empty. Each is tried with both earlier
    // states of the box.
    const Case cases[] = {
        {QStringLiteral("01.03.2024"), false, false, QStringLiteral("01.03.2024")},
        {QStringLiteral("01.03.2024"), true, false, QStringLiteral("01.03.2024")},
        {QString(), false, true, QString()},
        {QString(), true, true, QString()},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString title = QStringLiteral("Disc %1").arg(++n);
        insert(title, QStringLiteral("Анна"), QStringLiteral("Борис"), {}, c.storedDue);
        edit().deldate->setChecked(c.deldateBefore);
        openOn(n);
        EXPECT_EQ(edit().deldate->isChecked(), c.ticked) << title.toStdString();
        EXPECT_EQ(edit().date1->isEnabled(), !c.ticked) << title.toStdString();
        EXPECT_EQ(edit().date1->text(), c.shownText) << title.toStdString();
        // Closes without applying, so the third disc still has no return date when it is opened
        // again below.
        edit().closebtnClick();
    }

    // Unticking offers today's date, and Apply stores what the picker then shows.
    openOn(3);
    // The third disc has no stored date and therefore opens with the box ticked, so there is a
    // tick to remove.
    edit().deldate->setChecked(false);
    EXPECT_TRUE(edit().date1->isEnabled());
    EXPECT_EQ(edit().date1->text(), QStringLiteral("15.05.2024"));
    edit().addbtn->click();
    EXPECT_EQ(rowsOnDisk()[2][QStringLiteral("DAT2")], QStringLiteral("15.05.2024"));
}

TEST_F(EditRecord, LongNamesShowTheirStart)
{
    // Seven characters plus 93 make 100; the two names below reach the same length with 5 + 95 and
    // 6 + 94.
    const QString title = QStringLiteral("Начало ") + QString(93, QLatin1Char('t'));
    const QString owner = QStringLiteral("Анна ") + QString(95, QLatin1Char('x'));
    const QString holder = QStringLiteral("Борис ") + QString(94, QLatin1Char('y'));
    insert(title, owner, holder);
    openOn(1);
    for (QLineEdit* field : {edit().name1, edit().own->lineEdit(), edit().whr->lineEdit()})
        expectStartShown(field);
    // Showing the beginning must be a matter of scrolling only: the full 100 characters are still
    // in the field, or applying would shorten the stored name.
    EXPECT_EQ(edit().own->currentText(), owner);
    EXPECT_EQ(edit().whr->currentText(), holder);
}

} // namespace
} // namespace korvel::test
