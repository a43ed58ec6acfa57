// SPDX-License-Identifier: GPL-3.0-or-later
// The add dialog driven as the user drives it, against a catalogue on disk.
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "RecordsFixture.h"
#include "records/TAdd.h"
#include "ui/PanelButton.h"

namespace korvel::test {
namespace {

// Works the add dialog's fields, buttons and keys and compares the outcome with the rows on disk,
// the grid, the settings and the recorded messages. A test usually seeds rows or settings, calls
// open(), puts values in with fill() and presses addbtn, then reads the catalogue again through
// rowsOnDisk(). Seeding comes before open() because the dialog takes its switches, value lists and
// remembered texts while opening. Message and error texts pile up in the prompter during a test,
// so an expected count covers the whole test and not just the last press.
class AddDisc : public RecordsFixture
{
protected:
    // The dialog belongs to the fixture's windows, and the same object serves repeated openings
    // within a test. State left in its widgets can therefore carry over from one opening to the
    // next.
    TAdd& add() { return *windows->add; }

    // Returns with the dialog still up, so the test body can go on working its widgets. After
    // closebtnClick() it can be called again to get a second opening of the same dialog.
    void open()
    {
        openGrid();
        add().show();
    }

    // Replaces the five texts outright; setEditText() also takes a value the drop-down list lacks.
    // Leaving out the genre clears that field rather than keeping it. The comment, the date and
    // the check boxes are not touched, so a test sets those itself.
    void fill(const QString& title, const QString& type, const QString& owner, const QString& user,
              const QString& genre = QString())
    {
        add().name1->setText(title);
        add().type1->setEditText(type);
        add().gen1->setEditText(genre);
        add().own->setEditText(owner);
        add().whr->setEditText(user);
    }

    // Hands the widget a move event with no button held, so the real cursor plays no part.
    // sendEvent() delivers before it returns, which lets the caller check the effect on the next
    // line and keeps the stack-allocated event valid throughout.
    void pointerOver(QWidget* surface)
    {
        QMouseEvent move(QEvent::MouseMove, QPointF(2, 2), surface->mapToGlobal(QPointF(2, 2)),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(surface, &move);
    }
};

// The apostrophe is the text delimiter in SQL, so this title exercises quoting twice: when the row
// is stored and when the second add looks for an existing disc of that name.
TEST_F(AddDisc, TitleWithApostropheIsStoredAndRefusedTheSecondTime)
{
    open();
    fill(QStringLiteral("Rock'n'Roll"), QStringLiteral("Музыка"), QStringLiteral("Анна"),
         QStringLiteral("Борис"));
    add().addbtn->click();

    auto rows = rowsOnDisk();
    // A fatal check, because the lines below index rows[0] and would read past the end of an empty
    // result.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][QStringLiteral("NAM")], QStringLiteral("Rock'n'Roll"));
    // The dialog was given no such date. The add stamps DAT itself with the day the tests take as
    // today, 15.05.2024.
    EXPECT_EQ(rows[0][QStringLiteral("DAT")], QStringLiteral("15.05.2024"));
    EXPECT_EQ(grid().rowCount(), 1);
    EXPECT_EQ(records::currentField(grid(), QStringLiteral("NAM")), QStringLiteral("Rock'n'Roll"));
    EXPECT_TRUE(add().name1->text().isEmpty());
    EXPECT_TRUE(prompter.messageTexts().isEmpty());

    // Clean Form (on by default) emptied the other fields.
    fill(QStringLiteral("Rock'n'Roll"), QStringLiteral("Музыка"), QStringLiteral("Анна"),
         QStringLiteral("Борис"));
    add().addbtn->click();
    // lastMessage() is a pointer, so the test stops here if nothing was reported instead of
    // dereferencing null below.
    ASSERT_NE(prompter.lastMessage(), nullptr);
    EXPECT_EQ(prompter.lastMessage()->text,
              QStringLiteral("Диск с таким названием уже существует!"));
    EXPECT_EQ(prompter.lastMessage()->caption, QStringLiteral("Добавление дисков"));
    EXPECT_EQ(prompter.lastMessage()->icon, MessageIcon::Warning);
    EXPECT_EQ(rowsOnDisk().size(), 1u);
    EXPECT_EQ(add().name1->text(), QStringLiteral("Rock'n'Roll")); // the input stays
    EXPECT_TRUE(add().isVisible());
}

TEST_F(AddDisc, RefusedSettingsWritesStillStoreTheDiscAndAreReportedOnce)
{
    prompter.allowErrors(true);
    // The lambda runs at once and closes the file on leaving, so the bytes are taken before writes
    // are refused. If the file can't be opened, the result is an empty array, and the fatal open
    // check at the end then decides.
    const QByteArray before = [this] {
        QFile file(program.folder.settingsPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    // The refusal is set on the class, not on one settings object, so it must be lifted again
    // before the test ends. No fatal check stands between the two calls, since an early return
    // there would leave it on for whatever runs next.
    SettingsFile::refuseWritesForTesting(true);
    open();
    fill(QStringLiteral("A"), QStringLiteral("Музыка"), QStringLiteral("Анна"),
         QStringLiteral("Борис"));
    add().addbtn->click();
    fill(QStringLiteral("B"), QStringLiteral("Игры"), QStringLiteral("Анна"),
         QStringLiteral("Анна"));
    add().addbtn->click();
    SettingsFile::refuseWritesForTesting(false);

    const auto rows = rowsOnDisk();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][QStringLiteral("NAM")], QStringLiteral("A"));
    EXPECT_EQ(rows[1][QStringLiteral("NAM")], QStringLiteral("B"));
    EXPECT_EQ(grid().rowCount(), 2);
    // Two adds ran while writes were refused, yet one report is expected: the second failure must
    // not bother the user again.
    ASSERT_EQ(prompter.errorTexts().size(), 1);
    const QString report = prompter.errorTexts().first();
    EXPECT_TRUE(report.contains(QStringLiteral("base.ini"))) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("не запомнены"))) << report.toStdString();
    EXPECT_TRUE(prompter.messageTexts().isEmpty());
    QFile file(program.folder.settingsPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Comparing the bytes shows that neither add changed the settings file, not even in part.
    EXPECT_EQ(file.readAll(), before);
}

TEST_F(AddDisc, AllFieldsEmptyIsRefusedButWritesTheLastKeysAndMovesToTheLastRow)
{
    insert(QStringLiteral("A"), QStringLiteral("Анна"), QStringLiteral("Анна"));
    insert(QStringLiteral("B"), QStringLiteral("Анна"), QStringLiteral("Анна"));
    insert(QStringLiteral("C"), QStringLiteral("Анна"), QStringLiteral("Анна"));
    // Seeds a non-empty value, so reading an empty text afterwards proves that the refused add
    // overwrote the key.
    settings().writeText(settings::LastType, QStringLiteral("старое"));
    open();
    fill({}, {}, {}, {});
    // Starts away from the end, so that finding the grid on row 3 of 3 shows the press moved it.
    grid().moveTo(1);
    add().addbtn->click();

    // The message lists the empty fields in a fixed order: user, title, type, owner. The genre is
    // empty too but is not named, since it is optional.
    ASSERT_EQ(prompter.messageTexts(),
              QStringList{QStringLiteral("Введено слишком мало параметров.\rНе заполнено: у кого "
                                         "диск, название, тип, владелец.")});
    EXPECT_EQ(prompter.lastMessage()->caption, QStringLiteral("Добавление дисков"));
    // The fallback "absent" tells a key that was written as empty from one that was never written;
    // the latter would read back as "absent" and fail.
    for (SettingsKey key :
         {settings::LastType, settings::LastGenre, settings::LastOwner, settings::LastUser})
        EXPECT_EQ(settings().readText(key, QStringLiteral("absent")), QString()) << key.name;
    EXPECT_EQ(rowsOnDisk().size(), 3u);
    EXPECT_EQ(grid().position(), 3);
}

TEST_F(AddDisc, EachRequiredFieldAloneRefusesTheAdd)
{
    open();
    // user, title, type, owner: leaving any one empty refuses the disc.
    for (int missing = 0; missing < 4; ++missing) {
        // The title carries the pass number (T0, T2, T3), so a disc accepted by mistake could not
        // make a later pass fail as a duplicate and hide which field was at fault.
        fill(missing == 1 ? QString() : QStringLiteral("T%1").arg(missing),
             missing == 2 ? QString() : QStringLiteral("Игры"),
             missing == 3 ? QString() : QStringLiteral("Анна"),
             missing == 0 ? QString() : QStringLiteral("Борис"));
        add().addbtn->click();
    }
    // Four passes, four messages: each refusal adds one text to the same list.
    EXPECT_EQ(prompter.messageTexts().size(), 4);
    EXPECT_TRUE(rowsOnDisk().empty());
}

TEST_F(AddDisc, InsertFormFollowsTheDateBoxAndTheComment)
{
    // One combination of the no-return-date box and the comment, with the DAT2 text the stored row
    // must then hold.
    struct Case
    {
        bool noReturnDate;
        QString comment;
        QString expectedDue;
    };
    const Case cases[] = {
        {false, QString(), QStringLiteral("01.06.2024")},
        {false, QStringLiteral("с царапиной"), QStringLiteral("01.06.2024")},
        {true, QString(), QString()},
        {true, QStringLiteral("it's fine"), QString()},
    };
    open();
    int n = 0;
    for (const Case& c : cases) {
        // Numbering from 1 keeps the titles distinct and makes n the number of rows expected on
        // disk after the pass, as all four discs stay in the catalogue.
        const QString title = QStringLiteral("Disc %1").arg(++n);
        fill(title, QStringLiteral("Видео"), QStringLiteral("Анна"), QStringLiteral("Борис"));
        add().disdate->setChecked(c.noReturnDate);
        EXPECT_EQ(add().date1->isEnabled(), !c.noReturnDate);
        // The date is set even where the box has disabled the picker. In the third and fourth
        // cases 1 June is thus put in and DAT2 must still come out empty, so the box wins over the
        // date.
        add().date1->setDate(QDate(2024, 6, 1));
        // As the table stores it; empty while no return date is to be stored.
        EXPECT_EQ(add().date1->text(), c.noReturnDate ? QString() : QStringLiteral("01.06.2024"));
        add().Memo1->setPlainText(c.comment);
        add().addbtn->click();

        const auto rows = rowsOnDisk();
        ASSERT_EQ(rows.size(), size_t(n));
        // The newest disc is the last row, so back() is the one this pass added.
        const Row& row = rows.back();
        EXPECT_EQ(row[QStringLiteral("NAM")], title);
        EXPECT_EQ(row[QStringLiteral("GEN")], QString()); // an empty genre is an empty text
        EXPECT_EQ(row[QStringLiteral("DAT2")], c.expectedDue) << title.toStdString();
        EXPECT_EQ(row[QStringLiteral("COMM")], c.comment) << title.toStdString();
        EXPECT_TRUE(add().Memo1->toPlainText().isEmpty());
        // A successful add puts the picker back on today; without that, the 1 June of this pass
        // would still be there for the next disc.
        EXPECT_EQ(add().date1->date(), Today);
        // The fallback is the opposite of the expected value, so a key that was never written
        // fails. In the first case the expected value is false and the fallback true.
        EXPECT_EQ(settings().readSwitch(settings::DisableDate, !c.noReturnDate), c.noReturnDate);
    }
    EXPECT_TRUE(prompter.messageTexts().isEmpty());
}

TEST_F(AddDisc, CleanFormDecidesWhetherTheFieldsStay)
{
    for (bool cleanForm : {true, false}) {
        // Written before open(), because the check box takes its state from the setting when the
        // dialog opens.
        settings().writeSwitch(settings::CleanForm, cleanForm);
        open();
        EXPECT_EQ(add().clean->isChecked(), cleanForm);
        fill(QStringLiteral("Disc %1").arg(cleanForm), QStringLiteral("Игры"),
             QStringLiteral("Анна"), QStringLiteral("Борис"), QStringLiteral("RPG"));
        add().addbtn->click();
        // With cleaning on, the four combo fields end up empty; with it off they keep Игры, RPG,
        // Анна and Борис. The title below is emptied in both cases, since a second disc of the
        // same name would be refused.
        const QString kept = cleanForm ? QString() : QStringLiteral("Игры");
        EXPECT_EQ(add().type1->currentText(), kept);
        EXPECT_EQ(add().gen1->currentText(), cleanForm ? QString() : QStringLiteral("RPG"));
        EXPECT_EQ(add().own->currentText(), cleanForm ? QString() : QStringLiteral("Анна"));
        EXPECT_EQ(add().whr->currentText(), cleanForm ? QString() : QStringLiteral("Борис"));
        EXPECT_TRUE(add().name1->text().isEmpty());
        EXPECT_EQ(settings().readSwitch(settings::CleanForm, !cleanForm), cleanForm);
        // Closes the dialog so that the next pass gets a real opening, which reads the switch
        // again.
        add().closebtnClick();
    }
    EXPECT_EQ(rowsOnDisk().size(), 2u);
}

TEST_F(AddDisc, RememberFieldsOffersTheValuesOfARefusedAdd)
{
    for (bool remember : {true, false}) {
        settings().writeSwitch(settings::RememberFields, remember);
        open();
        EXPECT_EQ(add().names->isChecked(), remember);
        // The user is left empty to force a refusal, so what comes back at the next opening can't
        // depend on a stored disc.
        fill(QStringLiteral("X"), QStringLiteral("Софт"), QStringLiteral("Борис"), QString(),
             QStringLiteral("Офис"));
        add().addbtn->click(); // refused: no user
        add().closebtnClick();

        open();
        // The title is not among the remembered fields and stays empty even with the switch on.
        // The user is empty in both passes because an empty text was what the refused add
        // remembered.
        EXPECT_TRUE(add().name1->text().isEmpty());
        EXPECT_EQ(add().type1->currentText(), remember ? QStringLiteral("Софт") : QString());
        EXPECT_EQ(add().gen1->currentText(), remember ? QStringLiteral("Офис") : QString());
        EXPECT_EQ(add().own->currentText(), remember ? QStringLiteral("Борис") : QString());
        EXPECT_EQ(add().whr->currentText(), QString());
        // Written at every press, whatever the switch says.
        EXPECT_EQ(settings().readText(settings::LastOwner, {}), QStringLiteral("Борис"));
        add().closebtnClick();
    }
}

// Closing without adding keeps the comment as a draft, whereas a successful add empties it.
TEST_F(AddDisc, CommentTypedAndLeftIsThereAtTheNextOpening)
{
    open();
    add().Memo1->setPlainText(QStringLiteral("черновик"));
    add().closebtnClick();
    EXPECT_FALSE(add().isVisible());
    open();
    EXPECT_EQ(add().Memo1->toPlainText(), QStringLiteral("черновик"));
    EXPECT_TRUE(rowsOnDisk().empty());
}

TEST_F(AddDisc, ValueListsHoldTheTableValuesAndGrowAfterAnAdd)
{
    insert(QStringLiteral("A"), QStringLiteral("Анна"), QStringLiteral("Борис"));
    open();
    // One stored row gives one owner in the list. Борис occurs only as a user, so he belongs in
    // the other list.
    EXPECT_EQ(add().own->count(), 1);
    EXPECT_EQ(add().own->itemText(0), QStringLiteral("Анна"));
    EXPECT_EQ(add().whr->itemText(0), QStringLiteral("Борис"));
    // insert() is not given a type here; the fixture stores the row as Игры.
    EXPECT_EQ(add().type1->itemText(0), QStringLiteral("Игры"));

    // The dialog is already open, so changing the setting alone would not reach its check box;
    // both are set to have the typed texts survive the add.
    settings().writeSwitch(settings::CleanForm, false);
    add().clean->setChecked(false);
    fill(QStringLiteral("B"), QStringLiteral("Софт"), QStringLiteral("Вера"),
         QStringLiteral("Вера"));
    add().addbtn->click();
    // Collects the items because the test only requires that the new owner is in the list, not at
    // which place.
    QStringList owners;
    for (int i = 0; i < add().own->count(); ++i)
        owners << add().own->itemText(i);
    EXPECT_TRUE(owners.contains(QStringLiteral("Вера"))) << owners.join(',').toStdString();
    EXPECT_EQ(add().own->currentText(), QStringLiteral("Вера")); // the typed text is kept
}

TEST_F(AddDisc, FilterAndSortStayAfterAnAddAndTheGridMovesToTheLastRow)
{
    insert(QStringLiteral("Б"), QStringLiteral("Анна"), QStringLiteral("Анна"));
    insert(QStringLiteral("Я"), QStringLiteral("Борис"), QStringLiteral("Борис"));
    // The view shows Анна's discs sorted by title, which is one row, Б, before the first add.
    viewLines({QStringLiteral("select * from ") + Table, QStringLiteral("where own='Анна'"),
               QStringLiteral("order by nam")});
    open();

    fill(QStringLiteral("А"), QStringLiteral("Игры"), QStringLiteral("Анна"),
         QStringLiteral("Вера"));
    add().addbtn->click();
    // А belongs to Анна, so the view grows from one row to two.
    ASSERT_EQ(grid().rowCount(), 2);
    // value() counts rows from 0 while position() counts from 1. Sorted by title, the new disc А
    // comes first and Б second, yet the grid goes to row 2: it moves to the last row of the view,
    // not to the disc just added.
    EXPECT_EQ(grid().value(0, grid().columnIndex(QStringLiteral("NAM"))), QStringLiteral("А"));
    EXPECT_EQ(grid().position(), 2);

    fill(QStringLiteral("В"), QStringLiteral("Игры"), QStringLiteral("Борис"),
         QStringLiteral("Вера"));
    add().addbtn->click();
    EXPECT_EQ(rowsOnDisk().size(), 4u);
    EXPECT_EQ(grid().rowCount(), 2); // Борис's disc stays outside the filter
    // The three query lines set above are still in place, so the reload reused the user's view
    // instead of resetting it.
    EXPECT_EQ(grid().lines().size(), 3);
}

TEST_F(AddDisc, PointerOverTheFieldsTicksNoReturnDateWhenOwnerIsUser)
{
    struct Case
    {
        QString owner;
        QString user;
        bool ticked;
    };
    // The comparison is exact: two empty names count as equal, but Анна and анна do not.
    const Case cases[] = {
        {QStringLiteral("Анна"), QStringLiteral("Анна"), true},
        {QString(), QString(), true},
        {QStringLiteral("Анна"), QStringLiteral("анна"), false},
        {QStringLiteral("Анна"), QStringLiteral("Борис"), false},
    };
    settings().writeSwitch(settings::DisableDate, false);
    open();
    for (const Case& c : cases) {
        // Each case is tried over three surfaces, as a move handled on just one of them would
        // leave gaps in the dialog where the box is not updated.
        for (QWidget* surface : {static_cast<QWidget*>(add().diskowner),
                                 static_cast<QWidget*>(add().dateback), add().frame()}) {
            // The box is cleared for every surface, because a move never clears it and an earlier
            // tick would otherwise make the check pass.
            add().disdate->setChecked(false);
            add().own->setEditText(c.owner);
            add().whr->setEditText(c.user);
            // Lit on purpose, so that finding it unlit after the move shows the panel reset ran
            // along with the owner check.
            add().addbtn->setLit(true);
            pointerOver(surface);
            EXPECT_EQ(add().disdate->isChecked(), c.ticked) << c.owner.toStdString();
            EXPECT_EQ(add().date1->isEnabled(), !c.ticked);
            EXPECT_FALSE(add().addbtn->isLit()); // the chrome's reset ran too
        }
    }
    // It never unticks the box.
    add().disdate->setChecked(true);
    // The names now differ, so a handler that simply copied the comparison into the box would
    // untick it here.
    add().whr->setEditText(QStringLiteral("Борис"));
    pointerOver(add().diskname);
    EXPECT_TRUE(add().disdate->isChecked());
}

TEST_F(AddDisc, TabLightsTheHiddenButtonsPanelsInTurn)
{
    open();
    add().activateWindow();
    // Keyboard focus is only given out in an active window, so the test waits and stops here if
    // activation fails.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&add()));
    // Starts in the comment field. A QPlainTextEdit puts in a tab character unless told to pass
    // Tab on, so the first step also shows that this one lets the focus go.
    add().Memo1->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), add().Memo1);
    auto tab = [] {
        QWidget* from = QApplication::focusWidget();
        QTest::keyPress(from, Qt::Key_Tab);
        // The release reaches the control that took the focus.
        QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Tab);
    };
    tab();
    // Two widgets work as a pair: addbutton takes the focus while addbtn is the panel the user
    // sees lit. backbutton and closebtn pair up in the same way.
    EXPECT_EQ(QApplication::focusWidget(), add().addbutton);
    EXPECT_TRUE(add().addbtn->isLit());
    EXPECT_FALSE(add().closebtn->isLit());
    tab();
    EXPECT_EQ(QApplication::focusWidget(), add().backbutton);
    EXPECT_FALSE(add().addbtn->isLit());
    EXPECT_TRUE(add().closebtn->isLit());
    tab();
    // The third Tab wraps round to the title, and leaving the last button must put its panel out.
    EXPECT_EQ(QApplication::focusWidget(), add().name1);
    EXPECT_FALSE(add().closebtn->isLit());
}

// Both keys are sent to the title field, so no button needs the focus. Enter leaves the dialog
// open for another disc; Escape closes it.
TEST_F(AddDisc, EnterAddsAndEscapeCloses)
{
    open();
    fill(QStringLiteral("Enter"), QStringLiteral("Игры"), QStringLiteral("Анна"),
         QStringLiteral("Борис"));
    QTest::keyClick(add().name1, Qt::Key_Return);
    EXPECT_EQ(rowsOnDisk().size(), 1u);
    EXPECT_TRUE(add().isVisible());
    QTest::keyClick(add().name1, Qt::Key_Escape);
    EXPECT_FALSE(add().isVisible());
}

// The store takes Cyrillic and Latin texts but refuses this title. The failure arrives as an error
// and not as a message, and both the title and the comment must stay so that the user can correct
// them.
TEST_F(AddDisc, StoreRefusalIsShownAndTheInputStays)
{
    prompter.allowErrors(true);
    open();
    fill(QStringLiteral("漢字"), QStringLiteral("Игры"), QStringLiteral("Анна"),
         QStringLiteral("Борис"));
    add().Memo1->setPlainText(QStringLiteral("заметка"));
    add().addbtn->click();
    EXPECT_EQ(prompter.errorTexts().size(), 1);
    EXPECT_TRUE(rowsOnDisk().empty());
    EXPECT_EQ(add().name1->text(), QStringLiteral("漢字"));
    EXPECT_EQ(add().Memo1->toPlainText(), QStringLiteral("заметка"));
    EXPECT_TRUE(add().isVisible());
}

TEST_F(AddDisc, TextFieldsTakeAtMostAHundredCharacters)
{
    open();
    // Covers text set by code, while the typed keys below cover the editor inside a combo box. 150
    // and 120 characters are both cut to 100.
    add().name1->setText(QString(150, QLatin1Char('x')));
    EXPECT_EQ(add().name1->text().size(), 100);
    QTest::keyClicks(add().own->lineEdit(), QString(120, QLatin1Char('y')));
    EXPECT_EQ(add().own->currentText().size(), 100);
}

TEST_F(AddDisc, CommandShowsItsHintUntilTheDialogCloses)
{
    openGrid();
    QString hint;
    // Registered before the command is triggered, because trigger() returns only once the dialog
    // has closed again. The hint has to be copied while the dialog is up, as the status line takes
    // its place afterwards.
    whileShown(&add(), [&] { hint = main().panelText(0); });
    main().addItem->trigger();
    EXPECT_EQ(hint,
              QStringLiteral(
                  "Чтобы добавить диск вам нужно заполнить все поля кроме жанра и комментария"));
    EXPECT_TRUE(main().panelText(0).startsWith(QStringLiteral("Загружена база данных: ")))
        << main().panelText(0).toStdString();
    EXPECT_FALSE(add().isVisible());
}

TEST_F(AddDisc, ANewCataloguesTypeListOffersTheTypesTheFiltersLookFor)
{
    open();
    QStringList types;
    for (int i = 0; i < add().type1->count(); ++i)
        types << add().type1->itemText(i);
    // The list equality also fixes the order. The catalogue has no rows, so these five types can't
    // come from stored discs. The extra parentheses keep the commas in the braces from splitting
    // the macro's arguments.
    EXPECT_EQ(types,
              (QStringList{QStringLiteral("Игры"), QStringLiteral("Софт"), QStringLiteral("Видео"),
                           QStringLiteral("Музыка"), QStringLiteral("Аудио CD")}));
}

TEST_F(AddDisc, EnterOnAnInlineCompletionTakesTheCompletionAndNothingElse)
{
    // All three discs are held by Борис, which puts that name in the user list for the completion
    // to find.
    for (const char* title : {"A", "B", "C"})
        insert(QLatin1String(title), QStringLiteral("Анна"), QStringLiteral("Борис"));
    open();
    // Row 1 is not the last row, so an add attempted by the first Enter would show up as a moved
    // grid.
    grid().moveTo(1);
    fill(QStringLiteral("D"), QStringLiteral("Игры"), QStringLiteral("Анна"), QString());
    QLineEdit* holder = add().whr->lineEdit();
    add().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&add()));
    holder->setFocus(); // the completion works in the focused field
    // Key presses carrying the characters (QTest's key clicks know only ASCII).
    for (const QChar ch : QStringLiteral("Бо")) {
        // The line edit inserts the text the event carries, so the key code does not matter.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(holder, &press);
    }
    // Typing Бо fills in the name, and the untyped part, рис, stays selected. That selection is
    // what the next Enter has to accept.
    ASSERT_EQ(holder->text(), QStringLiteral("Борис"));
    ASSERT_EQ(holder->selectedText(), QStringLiteral("рис"));

    // This Enter only drops the selection and puts the cursor at the end. Three rows, grid row 1
    // and no message show that it did not reach the add as well.
    QTest::keyClick(holder, Qt::Key_Return);
    EXPECT_EQ(add().whr->currentText(), QStringLiteral("Борис"));
    EXPECT_FALSE(holder->hasSelectedText());
    EXPECT_EQ(holder->cursorPosition(), holder->text().size());
    EXPECT_EQ(rowsOnDisk().size(), 3u);
    EXPECT_EQ(grid().position(), 1);
    EXPECT_TRUE(prompter.messageTexts().isEmpty());
    EXPECT_TRUE(add().isVisible());

    // The next Enter adds the disc with the completed name.
    QTest::keyClick(holder, Qt::Key_Return);
    const auto rows = rowsOnDisk();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows.back()[QStringLiteral("WHER")], QStringLiteral("Борис"));
    EXPECT_EQ(grid().position(), 4);
}

TEST_F(AddDisc, RememberedLongNamesShowTheirStart)
{
    // Five characters plus 95, and below six plus 94, make exactly 100, the most these fields
    // hold, so nothing is cut off.
    const QString owner = QStringLiteral("Анна ") + QString(95, QLatin1Char('x'));
    const QString holder = QStringLiteral("Борис ") + QString(94, QLatin1Char('y'));
    settings().writeSwitch(settings::RememberFields, true);
    settings().writeText(settings::LastOwner, owner);
    settings().writeText(settings::LastUser, holder);
    open();
    // Setting a line edit's text leaves the cursor at its end, which scrolls a long text so that
    // its beginning is hidden. These fields must show the beginning instead.
    for (QLineEdit* field : {add().own->lineEdit(), add().whr->lineEdit()})
        expectStartShown(field);
    EXPECT_EQ(add().own->currentText(), owner);
}

} // namespace
} // namespace korvel::test
