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

class EditRecord : public RecordsFixture
{
protected:
    Tredact& edit() { return *windows->redact; }

    // Opens the dialog on row number row of the grid.
    void openOn(int row)
    {
        openGrid();
        grid().moveTo(row);
        edit().show();
    }

    const Row* find(const std::vector<Row>& rows, const QString& title)
    {
        for (const Row& row : rows)
            if (row[QStringLiteral("NAM")] == title)
                return &row;
        return nullptr;
    }
};

TEST_F(EditRecord, OpensOnTheCurrentRowWithTodayInThePicker)
{
    insert(QStringLiteral("A"), QStringLiteral("Анна"), QStringLiteral("Анна"));
    insert(QStringLiteral("O'Hara"), QStringLiteral("Борис"), QStringLiteral("Вера"),
           QStringLiteral("заметка"), QStringLiteral("01.02.2024"));
    openOn(2);
    EXPECT_EQ(edit().key(), QStringLiteral("O'Hara"));
    EXPECT_EQ(edit().name1->text(), QStringLiteral("O'Hara"));
    EXPECT_EQ(edit().type1->currentText(), QStringLiteral("Игры"));
    EXPECT_EQ(edit().gen1->currentText(), QStringLiteral("RPG"));
    EXPECT_EQ(edit().own->currentText(), QStringLiteral("Борис"));
    EXPECT_EQ(edit().whr->currentText(), QStringLiteral("Вера"));
    EXPECT_EQ(edit().Memo1->toPlainText(), QStringLiteral("заметка"));
    EXPECT_EQ(edit().date1->date(), Today);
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
        const QString title = QStringLiteral("It's %1").arg(++n);
        insert(title, QStringLiteral("Анна"), QStringLiteral("Борис"), c.storedComment,
               QStringLiteral("01.02.2024"));
        openOn(n);
        ASSERT_EQ(edit().key(), title);
        edit().deldate->setChecked(c.erase);
        EXPECT_EQ(edit().date1->isEnabled(), !c.erase);
        edit().date1->setDate(QDate(2024, 6, 1));
        edit().Memo1->setPlainText(c.newComment);
        edit().gen1->setEditText(QStringLiteral("Шутер"));
        edit().addbtn->click();
        EXPECT_FALSE(edit().isVisible());

        const auto rows = rowsOnDisk();
        const Row* row = find(rows, title);
        ASSERT_NE(row, nullptr) << title.toStdString();
        EXPECT_EQ((*row)[QStringLiteral("GEN")], QStringLiteral("Шутер"));
        EXPECT_EQ((*row)[QStringLiteral("DAT")], QStringLiteral("15.05.2024"));
        EXPECT_EQ((*row)[QStringLiteral("DAT2")], c.expectedDue) << title.toStdString();
        EXPECT_EQ((*row)[QStringLiteral("COMM")], c.newComment) << title.toStdString();
    }
    EXPECT_TRUE(prompter.messageTexts().isEmpty());
}

TEST_F(EditRecord, ApplyUntouchedOnALentDiscSetsBothDatesToToday)
{
    insert(QStringLiteral("A"), QStringLiteral("Анна"), QStringLiteral("Борис"), {},
           QStringLiteral("01.02.2024"));
    edit().deldate->setChecked(false);
    openOn(1);
    edit().addbtn->click();
    const auto rows = rowsOnDisk();
    EXPECT_EQ(rows[0][QStringLiteral("DAT")], QStringLiteral("15.05.2024"));
    EXPECT_EQ(rows[0][QStringLiteral("DAT2")], QStringLiteral("15.05.2024"));
}

TEST_F(EditRecord, RenameOntoAnExistingTitleMergesTheRows)
{
    insert(QStringLiteral("A"), QStringLiteral("Анна"), QStringLiteral("Анна"));
    insert(QStringLiteral("B"), QStringLiteral("Борис"), QStringLiteral("Борис"));
    openOn(2);
    edit().name1->setText(QStringLiteral("A"));
    edit().addbtn->click();
    ASSERT_EQ(rowsOnDisk().size(), 2u);

    // From now on an edit of either acts on both.
    openOn(1);
    edit().whr->setEditText(QStringLiteral("Вера"));
    edit().addbtn->click();
    for (const Row& row : rowsOnDisk()) {
        EXPECT_EQ(row[QStringLiteral("NAM")], QStringLiteral("A"));
        EXPECT_EQ(row[QStringLiteral("WHER")], QStringLiteral("Вера"));
    }
}

TEST_F(EditRecord, DeldateIsKeptBetweenOpeningsAndTickedByOwnerEqualToUser)
{
    insert(QStringLiteral("A"), QStringLiteral("Анна"), QStringLiteral("Анна"));
    insert(QStringLiteral("B"), QStringLiteral("Анна"), QStringLiteral("Борис"));
    edit().deldate->setChecked(false);
    openOn(1);
    QMouseEvent move(QEvent::MouseMove, QPointF(2, 2), QPointF(2, 2), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(edit().GroupBox1, &move);
    EXPECT_TRUE(edit().deldate->isChecked());
    edit().closebtnClick();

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
    EXPECT_EQ(grid().position(), 2);

    grid().clearLines();
    grid().addLine(QStringLiteral("select * from ") + Table);
    grid().addLine(QStringLiteral("where own='Анна'"));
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
    EXPECT_EQ(rowsOnDisk()[0][QStringLiteral("DAT")], QStringLiteral("01.01.2024"));
    EXPECT_EQ(prompter.messageTexts(),
              QStringList{QStringLiteral("Введено слишком мало параметров.")});
}

TEST_F(EditRecord, StoreRefusalKeepsTheDialogAndTheKey)
{
    prompter.allowErrors(true);
    insert(QStringLiteral("A"), QStringLiteral("Анна"), QStringLiteral("Анна"));
    openOn(1);
    edit().name1->setText(QStringLiteral("B"));
    edit().Memo1->setPlainText(QStringLiteral("漢字"));
    edit().addbtn->click();
    EXPECT_EQ(prompter.errorTexts().size(), 1);
    EXPECT_TRUE(edit().isVisible());
    EXPECT_EQ(edit().name1->text(), QStringLiteral("B"));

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
    grid().clearLines();
    grid().addLine(QStringLiteral("select * from ") + Table);
    grid().addLine(QStringLiteral("where own='Никто'"));
    openOn(1);
    EXPECT_TRUE(edit().name1->text().isEmpty());
    EXPECT_TRUE(edit().own->currentText().isEmpty());
    edit().name1->setText(QStringLiteral("X"));
    edit().type1->setEditText(QStringLiteral("Игры"));
    edit().own->setEditText(QStringLiteral("Анна"));
    edit().whr->setEditText(QStringLiteral("Анна"));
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
    whileShown(&edit(), [&] {
        hint = main().panelText(0);
        shown = edit().isVisible();
    });
    state.StatusNote = 1;
    main().editItemClick();
    EXPECT_TRUE(shown);
    EXPECT_EQ(hint, QStringLiteral("Редактирование записи"));
    EXPECT_EQ(state.StatusNote, 0);

    shown = false;
    whileShown(&edit(), [&] { shown = edit().isVisible(); });
    ASSERT_TRUE(main().doubleClickEdits()); // "edit" is the default action
    main().t1DblClick();
    EXPECT_TRUE(shown);
}

TEST_F(EditRecord, CommentViewerShowsTheCurrentRowsComment)
{
    insert(QStringLiteral("A"), QStringLiteral("Анна"), QStringLiteral("Анна"));
    insert(QStringLiteral("B"), QStringLiteral("Анна"), QStringLiteral("Анна"),
           QStringLiteral("первая строка"));
    openGrid();
    grid().moveTo(2);
    Tcomment& viewer = *windows->comment;
    QString shownText;
    bool readOnly = false;
    whileShown(&viewer, [&] {
        shownText = viewer.Memo1->toPlainText();
        readOnly = viewer.Memo1->isReadOnly();
        viewer.closebtn->click();
    });
    main().N65Click();
    EXPECT_EQ(shownText, QStringLiteral("первая строка"));
    EXPECT_TRUE(readOnly);
    EXPECT_FALSE(viewer.isVisible());
}

} // namespace
} // namespace korvel::test
