// SPDX-License-Identifier: GPL-3.0-or-later
// Menus from the keyboard: every menu and item has an accelerator letter of
// its own within its menu, Alt with a menu's letter opens it and an item's
// letter chooses the item. The letter is only underlined: the captions read
// as they always did, to the eye and to a screen reader.

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <gtest/gtest.h>

#include "shell/Tmain.h"
#include "support/ProgramFixture.h"
#include "ui/MenuLetters.h"
#include "view/CatalogueGrid.h"
#include "view/CatalogueModel.h"

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace korvel::test {
namespace {

bool isRussian(QChar letter)
{
    return letter.isLetter() && letter.script() == QChar::Script_Cyrillic;
}

// Each menu by its caption path, with the items it holds.
void collectMenus(const QString& path, const QList<QAction*>& actions,
                  std::vector<std::pair<QString, QList<QAction*>>>& menus)
{
    menus.emplace_back(path, actions);
    for (QAction* action : actions)
        if (QMenu* sub = action->menu())
            collectMenus(path + QStringLiteral(" > ") + menu_letters::caption(action),
                         sub->actions(), menus);
}

class MenuLetters : public ::testing::Test
{
protected:
    void SetUp() override
    {
        program.startOnOneDisc();
        ASSERT_TRUE(program.state.loaded());
        main().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&main()));
    }
    Tmain& main() { return program.main(); }

    std::vector<std::pair<QString, QList<QAction*>>> allMenus()
    {
        main().gridMenuPopup(); // the pop-up's captions as it shows them
        std::vector<std::pair<QString, QList<QAction*>>> menus;
        collectMenus(QStringLiteral("menu bar"), main().menuBar()->actions(), menus);
        collectMenus(QStringLiteral("pop-up"), main().gridMenu->actions(), menus);
        return menus;
    }

    // A letter key as the keyboard sends it: the key and the letter it types.
    static void press(QWidget* target, QChar letter, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::sendKeyEvent(QTest::Click, target, Qt::Key(letter.toUpper().unicode()),
                            QString(letter.toLower()), modifiers);
    }

    ProgramFixture program;
};

TEST_F(MenuLetters, EveryItemHasARussianLetterOfItsCaptionThatNoOtherItemOfItsMenuHas)
{
    int items = 0;
    for (const auto& [path, actions] : allMenus()) {
        QSet<QChar> seen;
        for (QAction* action : actions) {
            if (action->isSeparator())
                continue;
            ++items;
            const QString caption = menu_letters::caption(action);
            const QChar letter = menu_letters::letter(action->text());
            SCOPED_TRACE((path + QStringLiteral(" > ") + caption).toStdString());
            ASSERT_FALSE(letter.isNull());
            EXPECT_TRUE(caption.toUpper().contains(letter));
            // Only a caption without a Russian letter ("?") takes another character.
            const bool anyRussian = std::any_of(caption.begin(), caption.end(), isRussian);
            EXPECT_TRUE(isRussian(letter) || !anyRussian);
            EXPECT_FALSE(seen.contains(letter)) << "taken twice in its menu";
            seen.insert(letter);
        }
    }
    EXPECT_GT(items, 60);
}

// What a screen reader and the user read is the caption, never the mark.
TEST_F(MenuLetters, TheCaptionsReadAsWrittenWithoutTheMark)
{
    const std::pair<QAction*, const char*> shown[] = {
        {main().fileMenu->menuAction(), "Файл"},
        {main().saveAsItem, "Сохранить как"},
        {main().exitItem, "Выход"},
        {main().sortMenu->menuAction(), "Упорядочить"},
        {filterAction(main(), FilterItem::OwnDiscs), "Cвои диски"},
        {main().searchItem, "Поиск"},
        {main().helpMenu->menuAction(), "?"},
        {main().aboutItem, "О программе"},
        {main().commentPopupItem, "Комментарий"},
    };
    for (const auto& [action, caption] : shown) {
        EXPECT_EQ(menu_letters::caption(action), QString::fromUtf8(caption));
        EXPECT_EQ(action->iconText(), QString::fromUtf8(caption));
    }
    main().fileMenu->popup(QPoint(10, 10));
    ASSERT_TRUE(waitUntil([&] { return main().fileMenu->isVisible(); }));
    QAccessibleInterface* menu = QAccessible::queryAccessibleInterface(main().fileMenu);
    ASSERT_NE(menu, nullptr);
    ASSERT_GT(menu->childCount(), 0);
    EXPECT_EQ(menu->child(0)->text(QAccessible::Name), QStringLiteral("Создать"));
    main().fileMenu->hide();
}

TEST_F(MenuLetters, AltWithAMenusLetterOpensItAndAnItemsLetterChoosesIt)
{
    ASSERT_EQ(menu_letters::letter(main().fileMenu->title()), QChar(u'Ф'));
    press(&main(), QChar(u'ф'), Qt::AltModifier);
    ASSERT_TRUE(waitUntil([] { return QApplication::activePopupWidget() != nullptr; }));
    EXPECT_EQ(QApplication::activePopupWidget(), main().fileMenu);
    QTest::keyClick(main().fileMenu, Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([] { return QApplication::activePopupWidget() == nullptr; }));

    // «Упорядочить», then «По названию» by their letters: the grid is sorted by title.
    QAction* byTitle = sortAction(main(), SortItem::ByTitle);
    ASSERT_FALSE(byTitle->isChecked());
    press(&main(), menu_letters::letter(main().sortMenu->title()), Qt::AltModifier);
    ASSERT_TRUE(waitUntil([&] { return QApplication::activePopupWidget() == main().sortMenu; }));
    press(main().sortMenu, menu_letters::letter(byTitle->text()));
    ASSERT_TRUE(waitUntil([] { return QApplication::activePopupWidget() == nullptr; }));
    EXPECT_TRUE(byTitle->isChecked());
    EXPECT_EQ(main().grid->catalogue()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(),
              QStringLiteral("Название CD *"));
}

// A name in a pop-up caption is shown as written: an "&" in it is no mark.
TEST(MenuLetterMarks, ANameWithAnAmpersandShowsInThePopUpAsWritten)
{
    ProgramFixture program;
    program.folder.createCatalogue(QStringLiteral("discs.dbf"), {{QStringLiteral("Doom"),
                                                                  QStringLiteral("Игры"),
                                                                  QStringLiteral("Шутер"),
                                                                  QStringLiteral("Tom & Jerry"),
                                                                  QStringLiteral("R&B"),
                                                                  QDate(2024, 5, 2),
                                                                  {},
                                                                  {}}});
    program.folder.useCatalogue(QStringLiteral("discs.dbf"));
    program.start();
    ASSERT_TRUE(program.state.loaded());
    Tmain& main = program.main();
    main.gridMenuPopup();
    QAction* owners = popupFilterAction(main, PopupFilter::OwnersDiscs);
    QAction* holders = popupFilterAction(main, PopupFilter::HoldersDiscs);
    EXPECT_EQ(menu_letters::caption(owners), QStringLiteral("Диски Tom & Jerry"));
    EXPECT_EQ(menu_letters::caption(holders), QStringLiteral("Диски у R&B"));
    EXPECT_EQ(holders->iconText(), QStringLiteral("Диски у R&B"));
    // The letters are still the item's own, not taken from the name's "&".
    EXPECT_NE(menu_letters::letter(holders->text()), QLatin1Char('B'));
}

TEST(MenuLetterMarks, TheMarkIsReadOutOfATextAndALiteralAmpersandStays)
{
    const struct
    {
        const char* marked;
        const char* shown;
        char16_t letter; // 0: none
    } cases[] = {
        {"&Файл", "Файл", u'Ф'},
        {"В&ыход", "Выход", u'Ы'},
        {"Диски у R&&B", "Диски у R&B", 0},
        {"&Диски у R&&B", "Диски у R&B", u'Д'},
        {"R&&&B", "R&B", u'B'},
        {"&?", "?", u'?'},
        {"Выход&", "Выход", 0},
        {"", "", 0},
    };
    for (const auto& c : cases) {
        const QString marked = QString::fromUtf8(c.marked);
        SCOPED_TRACE(c.marked);
        EXPECT_EQ(menu_letters::shown(marked), QString::fromUtf8(c.shown));
        EXPECT_EQ(menu_letters::letter(marked), c.letter ? QChar(c.letter) : QChar());
        EXPECT_EQ(menu_letters::shown(menu_letters::literal(QString::fromUtf8(c.shown))),
                  QString::fromUtf8(c.shown));
    }
}

} // namespace
} // namespace korvel::test
