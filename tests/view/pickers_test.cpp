// SPDX-License-Identifier: GPL-3.0-or-later
#include <QComboBox>
#include <QLabel>
#include <QTest>

#include "ViewFixture.h"
#include "store/engine/Query.h"
#include "ui/PanelButton.h"
#include "view/ValuePicker.h"

namespace korvel::test {
namespace {

// Runs the modal value pickers of the main window through the menu commands that open them, then
// checks what a choice, a refusal or a retreat leaves behind in the query, the status panels, the
// checked menu items and the grid. A test passes a command and a step to the fixture's helper,
// which registers a handler for the dialog before it triggers the command, because the step has to
// act while the picker is open. Checks on the picker therefore belong inside the step, and checks
// on the resulting view come after the helper returns.
QStringList listed(QComboBox* combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

class Pickers : public ViewFixture
{
protected:
    // Runs the command; while its picker is shown, step gets it.
    void withPicker(QAction* command, std::function<void(ValuePicker&)> step)
    {
        // Without this flag a command that opened no dialog would skip the step and all its
        // expectations, and the test would pass.
        bool seen = false;
        whenModal([&](QWidget* dialog) {
            auto* picker = qobject_cast<ValuePicker*>(dialog);
            // A failed ASSERT leaves only this lambda. The flag is still false then, so the check
            // after the trigger fails too.
            ASSERT_NE(picker, nullptr);
            seen = true;
            step(*picker);
            // A step may leave the picker open, for instance after a refused value or a failed
            // ASSERT of its own. It is closed here by the Back handler, which chooses nothing, so
            // that the modal command can end.
            if (picker->isVisible())
                picker->closebtnClick();
        });
        command->trigger();
        EXPECT_TRUE(seen);
    }
    void choose(ValuePicker& picker, const QString& text)
    {
        // Setting the edit text instead of an index lets the same helper enter listed values and
        // free text that the list does not hold.
        picker.name->setEditText(text);
        QTest::mouseClick(picker.okbtn, Qt::LeftButton, {}, {10, 10});
    }
};

// The pickers are compared without being shown: the table holds what varies, and the literals in
// the loop hold what all six share.
TEST_F(Pickers, TheSixWindowsDifferOnlyByTheirTable)
{
    struct Expected
    {
        ValuePicker* picker;
        const char* caption;
        QSize size;
        const char* label;
    };
    Windows& w = *program.windows;
    const std::vector<Expected> cases{
        {w.selOwn.get(), "Выбор владельца", {177, 88}, "Выберите владельца:"},
        {w.selUser.get(), "Выбор пользователя", {177, 88}, "Выберите пользователя:"},
        {w.selTyp.get(), "Выбор типа дисков", {177, 90}, "Выберите тип:"},
        {w.selGen.get(), "Выбор жанра дисков", {177, 90}, "Выберите жанр:"},
        {w.selDat.get(), "Выбор даты", {177, 90}, "Выберите дату записи:"},
        {w.selDat2.get(), "Выбор даты", {177, 90}, "Выберите дату возврата:"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.picker->windowTitle(), QString::fromUtf8(c.caption));
        EXPECT_EQ(c.picker->size(), c.size);
        EXPECT_EQ(c.picker->Label1->text(), QString::fromUtf8(c.label));
        EXPECT_EQ(c.picker->Label1->pos(), QPoint(8, 8));
        EXPECT_EQ(c.picker->name->geometry(), QRect(8, 24, 161, 21));
        // The two buttons are measured differently, one by its face and the other by its whole
        // rectangle. A face of 73 by 23 at y 58, grown by one pixel on each side, gives 75 by 25
        // at y 57, which is the size and top of the Back button.
        EXPECT_EQ(c.picker->okbtn->faceGeometry(), QRect(8, 58, 73, 23));
        EXPECT_EQ(c.picker->closebtn->caption(), QStringLiteral("Назад"));
        EXPECT_EQ(c.picker->closebtn->geometry(), QRect(95, 57, 75, 25));
        EXPECT_TRUE(c.picker->name->isEditable());
    }
}

TEST_F(Pickers, OwnersAreListedOnceAndTheChoiceIsStoredQuoted)
{
    withPicker(filterAction(main(), FilterItem::ChooseOwner), [&](ValuePicker& picker) {
        EXPECT_EQ(main().panelText(0), QStringLiteral("Выберите владельца"));
        QStringList owners = listed(picker.name);
        // Sorted here so that the test does not depend on the order in which the picker lists
        // owners. The sort goes by character code, which puts the Latin O'Hara before the Cyrillic
        // names.
        owners.sort();
        EXPECT_EQ(owners, (QStringList{"O'Hara", "Анна", "Борис", "Я"}));
        EXPECT_TRUE(picker.name->currentText().isEmpty());
        choose(picker, QStringLiteral("O'Hara"));
        EXPECT_FALSE(picker.isVisible());
    });
    EXPECT_EQ(main().viewSelection().OwnerValue, QStringLiteral("O'Hara"));
    EXPECT_EQ(main().mainQuery().lines()[1], QStringLiteral("where own='O''Hara'"));
    EXPECT_EQ(shownTitles(), QStringList{"Word"});
    EXPECT_EQ(main().panelText(1), QStringLiteral("Владелец: 'O''Hara'"));
    EXPECT_TRUE(filterAction(main(), FilterItem::ChooseOwner)->isChecked());
    EXPECT_TRUE(main().panelText(0).startsWith(QStringLiteral("Загружена база данных: ")));
}

TEST_F(Pickers, AnEmptyGenreIsRefusedAndThePickerStaysOpen)
{
    withPicker(filterAction(main(), FilterItem::ChooseGenre), [&](ValuePicker& picker) {
        EXPECT_TRUE(listed(picker.name).contains(QString()));
        // A null QString equals an empty one, so indexOf finds the blank entry. If it were
        // missing, the index would be -1, which merely clears the choice; the check above rules
        // that out.
        picker.name->setCurrentIndex(listed(picker.name).indexOf(QString()));
        QTest::mouseClick(picker.okbtn, Qt::LeftButton, {}, {10, 10});
        const Asked* asked = program.prompter.lastMessage();
        ASSERT_NE(asked, nullptr);
        EXPECT_EQ(asked->text, QStringLiteral("Выберите жанр дисков."));
        EXPECT_EQ(asked->caption, QStringLiteral("Отбор по жанру"));
        EXPECT_EQ(asked->icon, MessageIcon::Warning);
        EXPECT_TRUE(picker.isVisible());
    });
    EXPECT_EQ(main().panelText(1), QStringLiteral("Все диски"));
    // Triggering a checkable action toggles it by itself, so an unchecked item here means the
    // command took the check back after the picker closed without a value.
    EXPECT_FALSE(filterAction(main(), FilterItem::ChooseGenre)->isChecked());
}

TEST_F(Pickers, AReturnDateListsTheDiscsDueThatDay)
{
    withPicker(filterAction(main(), FilterItem::ChooseReturnDate), [&](ValuePicker& picker) {
        EXPECT_TRUE(listed(picker.name).contains(QStringLiteral("20.05.2024")));
        choose(picker, QStringLiteral("20.05.2024"));
    });
    EXPECT_EQ(shownTitles(), QStringList{"Матрица"});
    EXPECT_EQ(main().panelText(1), QStringLiteral("Дата возврата: 20.05.2024"));
    // The second date replaces the first filter and does not narrow it: Матрица, the only disc due
    // on 20.05.2024, is not among the three recorded on 01.05.2024.
    withPicker(filterAction(main(), FilterItem::ChooseRecordDate),
               [&](ValuePicker& picker) { choose(picker, QStringLiteral("01.05.2024")); });
    EXPECT_EQ(shownTitles(), (QStringList{"Мафия", "Word", "Марс"}));
    EXPECT_EQ(main().panelText(1), QStringLiteral("Дата записи: 01.05.2024"));
}

// A sort and a filter are set first, so that a command which reset the view on Back would show up
// in the checks below.
TEST_F(Pickers, BackKeepsThePreviousFilter)
{
    sortAction(main(), SortItem::ByTitle)->trigger();
    filterAction(main(), FilterItem::Games)->trigger();
    withPicker(filterAction(main(), FilterItem::ChooseUser), [&](ValuePicker& picker) {
        // The text is a valid user name, so only the Back button keeps it from becoming the
        // filter.
        picker.name->setEditText(QStringLiteral("Анна"));
        QTest::mouseClick(picker.closebtn, Qt::LeftButton, {}, {10, 10});
        EXPECT_FALSE(picker.isVisible());
    });
    EXPECT_TRUE(filterAction(main(), FilterItem::Games)->isChecked());
    EXPECT_FALSE(filterAction(main(), FilterItem::ChooseUser)->isChecked());
    EXPECT_EQ(main().panelText(1), QStringLiteral("Игровые диски"));
    EXPECT_TRUE(main().viewSelection().UserValue.isEmpty());
    EXPECT_EQ(shownTitles(), (QStringList{"Мафия", "Doom"}));
}

TEST_F(Pickers, EveryShowingStartsEmptyWithAFreshList)
{
    withPicker(filterAction(main(), FilterItem::ChooseType), [&](ValuePicker& picker) {
        EXPECT_FALSE(listed(picker.name).contains(QStringLiteral("Книги")));
        // Left in the field on purpose: the helper closes the picker with this text unsaved, and
        // the next showing must not bring it back.
        picker.name->setEditText(QStringLiteral("что-то"));
    });
    // The row goes in through the main window's connection without any command of the window, so a
    // list filled only once would not have the new type.
    Query insert(main().connection());
    insert.addLine(QStringLiteral("insert into discs.dbf (NAM, TYP) values ('Атлас', 'Книги')"));
    insert.execute();
    withPicker(filterAction(main(), FilterItem::ChooseType), [&](ValuePicker& picker) {
        EXPECT_TRUE(picker.name->currentText().isEmpty());
        EXPECT_TRUE(listed(picker.name).contains(QStringLiteral("Книги")));
        // Two discs of the fixture are games, yet their type is to appear as one entry.
        EXPECT_EQ(listed(picker.name).count(QStringLiteral("Игры")), 1);
        choose(picker, QStringLiteral("Книги"));
    });
    EXPECT_EQ(shownTitles(), QStringList{"Атлас"});
    EXPECT_EQ(main().panelText(1), QStringLiteral("Тип: 'Книги'"));
}

TEST_F(Pickers, TheFieldTakesAtMostOneHundredCharacters)
{
    withPicker(filterAction(main(), FilterItem::ChooseOwner), [&](ValuePicker& picker) {
        picker.name->setFocus();
        // Typed as key presses into the focused field, because the limit applies to what a user
        // enters: of 120 characters the first 100 stay.
        QTest::keyClicks(picker.name, QString(120, QLatin1Char('x')));
        EXPECT_EQ(picker.name->currentText(), QString(100, QLatin1Char('x')));
    });
}

// An owner or user need not be in the list. Unknown text is accepted as a filter and gives an
// empty grid, unlike text that is no date, which is refused.
TEST_F(Pickers, ATypedTextThatMatchesNothingShowsNoDiscs)
{
    withPicker(filterAction(main(), FilterItem::ChooseUser),
               [&](ValuePicker& picker) { choose(picker, QStringLiteral("Никто")); });
    EXPECT_EQ(model().rowCount(), 0);
    EXPECT_EQ(main().panelText(1), QStringLiteral("Пользователь: 'Никто'"));
}

TEST_F(Pickers, ATypedTextThatIsNotADateIsRefusedAndTheViewStays)
{
    // A filter other than the default is set beforehand, so that keeping the view can be told from
    // resetting it to all discs.
    filterAction(main(), FilterItem::OwnDiscs)->trigger();
    withPicker(filterAction(main(), FilterItem::ChooseRecordDate), [&](ValuePicker& picker) {
        choose(picker, QStringLiteral("вчера"));
        EXPECT_TRUE(picker.isVisible());
        const Asked* asked = program.prompter.lastMessage();
        ASSERT_NE(asked, nullptr);
        EXPECT_EQ(asked->caption, QStringLiteral("Отбор по дате"));
        EXPECT_EQ(asked->text, QStringLiteral("\"вчера\" не является датой.\rВведите дату в "
                                              "формате ДД.ММ.ГГГГ или выберите её из списка."));
    });
    EXPECT_TRUE(filterAction(main(), FilterItem::OwnDiscs)->isChecked());
    EXPECT_EQ(main().panelText(1), QStringLiteral("Свои диски"));
    EXPECT_TRUE(main().viewSelection().RecordDateValue.isEmpty());
    EXPECT_EQ(shownTitles(), (QStringList{"Doom", "мастер"}));
    sortAction(main(), SortItem::ByTitle)->trigger(); // and the view goes on working
    EXPECT_EQ(shownTitles(), (QStringList{"мастер", "Doom"}));
}

TEST_F(Pickers, EscapeGoesBackWithoutChoosing)
{
    withPicker(filterAction(main(), FilterItem::ChooseOwner), [&](ValuePicker& picker) {
        picker.name->setEditText(QStringLiteral("Анна"));
        // The key goes to the combo box, which has the edited text, and must still reach the
        // dialog and close it.
        QTest::keyClick(picker.name, Qt::Key_Escape);
        EXPECT_FALSE(picker.isVisible());
    });
    EXPECT_EQ(main().panelText(1), QStringLiteral("Все диски"));
}

TEST_F(Pickers, PanelsFollowThePointer)
{
    withPicker(filterAction(main(), FilterItem::ChooseOwner), [&](ValuePicker& picker) {
        // The moves below are sent to the native window, so it has to be on screen before the
        // first one.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
        // Through the picker's own window: the main window lies under it.
        auto moveOver = [&](QWidget* widget, QPoint at) {
            QTest::mouseMove(picker.windowHandle(), widget->mapTo(&picker, at));
        };
        moveOver(picker.okbtn, {5, 5});
        EXPECT_TRUE(picker.okbtn->isLit());
        moveOver(picker.name, {5, 5});
        // Lighting is not dropped as soon as the pointer leaves the button: passing over the combo
        // box keeps it, and the move over the frame below ends it.
        EXPECT_TRUE(picker.okbtn->isLit());
        moveOver(picker.frame(), {170, 84});
        EXPECT_FALSE(picker.okbtn->isLit());
        EXPECT_EQ(picker.frame()->objectName(), QStringLiteral("Shape3"));
    });
}

} // namespace
} // namespace korvel::test
