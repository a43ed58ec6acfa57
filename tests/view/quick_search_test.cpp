// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QKeyEvent>
#include <QTest>

#include "ViewFixture.h"
#include "ui/PanelButton.h"

namespace korvel::test {
namespace {

class QuickSearch : public ViewFixture
{
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        main().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&main()));
    }
    QLineEdit& finder() { return *main().searchField; }
    // Key presses carrying the characters (QTest's key clicks know only ASCII).
    void type(const QString& text)
    {
        for (const QChar ch : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(&finder(), &press);
        }
    }
    void erase(int count)
    {
        for (int i = 0; i < count; ++i)
            QTest::keyClick(&finder(), Qt::Key_Backspace);
    }
};

TEST_F(QuickSearch, F3ShowsAndHidesTheFieldAndMovesTheFocus)
{
    EXPECT_EQ(finder().width(), 1);
    QTest::keyClick(&main(), Qt::Key_F3);
    EXPECT_EQ(finder().width(), 250);
    EXPECT_EQ(main().searchButton->toolTip(), QStringLiteral("Убрать поле поиска"));
    EXPECT_EQ(QApplication::focusWidget(), &finder());
    EXPECT_EQ(finder().palette().color(QPalette::Base), main().palette().color(QPalette::Base));

    type(QStringLiteral("Do"));
    QTest::keyClick(&finder(), Qt::Key_F3);
    EXPECT_EQ(finder().width(), 1);
    EXPECT_EQ(main().searchButton->toolTip(), QStringLiteral("Поиск записей в базе данных [F3]"));
    EXPECT_EQ(QApplication::focusWidget(), main().grid);
    EXPECT_EQ(finder().palette().color(QPalette::Base), chrome::faceColor());
    EXPECT_EQ(finder().text(), QStringLiteral("Do")); // kept while hidden

    // Shown again it starts empty, and does not search until the user types.
    main().mainQuery().moveTo(3);
    main().searchClick();
    EXPECT_TRUE(finder().text().isEmpty());
    EXPECT_EQ(currentRow(), 3);
}

TEST_F(QuickSearch, EscapeHidesTheFieldAndLeavesTheRowWhereTheSearchPutIt)
{
    main().searchClick();
    type(QStringLiteral("мас"));
    ASSERT_EQ(currentTitle(), QStringLiteral("мастер"));
    QTest::keyClick(&finder(), Qt::Key_Escape);
    EXPECT_EQ(finder().width(), 1);
    EXPECT_EQ(QApplication::focusWidget(), main().grid);
    EXPECT_EQ(main().searchButton->toolTip(), QStringLiteral("Поиск записей в базе данных [F3]"));
    EXPECT_EQ(currentTitle(), QStringLiteral("мастер"));

    QTest::keyClick(&main(), Qt::Key_F3);
    EXPECT_EQ(finder().width(), 250);
    EXPECT_TRUE(finder().text().isEmpty());
    EXPECT_EQ(currentTitle(), QStringLiteral("мастер"));
}

// Hidden, the field is one pixel wide: it must not hold the keys the user types.
TEST_F(QuickSearch, TheHiddenFieldNeverHasTheFocus)
{
    EXPECT_EQ(QApplication::focusWidget(), main().grid);
    main().searchClick();
    EXPECT_EQ(QApplication::focusWidget(), &finder());
    main().searchClick();
    EXPECT_EQ(QApplication::focusWidget(), main().grid);
    EXPECT_EQ(finder().focusPolicy(), Qt::NoFocus);
}

TEST_F(QuickSearch, TheFieldTakesAtMostOneHundredCharacters)
{
    main().searchClick();
    type(QString(120, QLatin1Char('x')));
    EXPECT_EQ(finder().text(), QString(100, QLatin1Char('x')));
}

TEST_F(QuickSearch, TypingMovesToTheFirstTitleWithThatBeginningInAnyCase)
{
    main().searchClick();
    main().mainQuery().moveTo(4);
    const int asked = program.prompter.count();
    type(QStringLiteral("МА"));
    EXPECT_EQ(currentTitle(), QStringLiteral("Мафия"));
    EXPECT_EQ(currentRow(), 1);
    EXPECT_EQ(main().grid->currentIndex().row(), 0);
    type(QStringLiteral("с")); // narrower: only "мастер"
    EXPECT_EQ(currentTitle(), QStringLiteral("мастер"));
    EXPECT_EQ(main().grid->currentIndex().row(), 5);
    type(QStringLiteral("q")); // nothing begins so: the row stays
    EXPECT_EQ(currentTitle(), QStringLiteral("мастер"));
    EXPECT_EQ(program.prompter.count(), asked);
    // Deleting everything at once: an empty text looks for an empty title; there is none.
    finder().selectAll();
    erase(1);
    EXPECT_TRUE(finder().text().isEmpty());
    EXPECT_EQ(currentTitle(), QStringLiteral("мастер"));
    // Letter by letter, the shorter texts match on the way down.
    type(QStringLiteral("мас"));
    erase(2);
    EXPECT_EQ(currentTitle(), QStringLiteral("Мафия"));
    erase(1);
    EXPECT_EQ(currentTitle(), QStringLiteral("Мафия"));
}

TEST_F(QuickSearch, SearchesTheFilteredSortedViewAndChangesNothingElse)
{
    sortAction(main(), SortItem::ByTitle)->trigger(); // by title
    filterAction(main(), FilterItem::OthersDiscs)
        ->trigger(); // other people's discs: Марс, Матрица, Мафия, Word
    const QStringList before{main().panelText(0), main().panelText(1), main().panelText(2)};
    const QStringList lines = main().mainQuery().lines();

    main().searchClick();
    type(QStringLiteral("ма"));
    EXPECT_EQ(currentTitle(), QStringLiteral("Марс")); // first in the sorted order
    EXPECT_EQ(currentRow(), 1);
    type(QStringLiteral("т"));
    EXPECT_EQ(currentTitle(), QStringLiteral("Матрица"));
    type(QStringLiteral("ер")); // "мастер" is mine, not in this view
    EXPECT_EQ(currentTitle(), QStringLiteral("Матрица"));

    EXPECT_EQ(main().mainQuery().lines(), lines);
    EXPECT_EQ((QStringList{main().panelText(0), main().panelText(1), main().panelText(2)}), before);
    EXPECT_TRUE(filterAction(main(), FilterItem::OthersDiscs)->isChecked());
    EXPECT_TRUE(sortAction(main(), SortItem::ByTitle)->isChecked());
    EXPECT_EQ(headerTitles()[1], QStringLiteral("Название CD *"));
    EXPECT_EQ(model().rowCount(), 4);
}

// Hidden, the field is one pixel of the face colour and nothing else: no frame
// line shows in the tool bar. Shown, it is an ordinary framed field.
TEST_F(QuickSearch, TheHiddenFieldDrawsNothingButTheFaceColour)
{
    const auto onlyFace = [this] {
        const QImage picture = finder().grab().toImage();
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (picture.pixelColor(x, y).rgb() != chrome::faceColor().rgb())
                    return false;
        return true;
    };
    ASSERT_EQ(finder().width(), 1);
    EXPECT_FALSE(finder().hasFrame());
    EXPECT_TRUE(onlyFace());

    main().searchItem->trigger();
    ASSERT_EQ(finder().width(), 250);
    EXPECT_TRUE(finder().hasFrame());
    EXPECT_FALSE(onlyFace());

    main().searchItem->trigger();
    ASSERT_EQ(finder().width(), 1);
    EXPECT_FALSE(finder().hasFrame());
    EXPECT_TRUE(onlyFace());
}

// Titles that differ only by «е» and «ё» where the search has to look past the first.
class TypingInTheGrid : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        auto disc = [](const char* title) {
            return DiscRow{QString::fromUtf8(title),
                           QStringLiteral("Видео"),
                           QStringLiteral("Мультфильм"),
                           QStringLiteral("Я"),
                           QStringLiteral("Я"),
                           QDate(2024, 5, 2),
                           {},
                           {}};
        };
        program.folder.createCatalogue(
            QStringLiteral("discs.dbf"),
            {disc("Doom"), disc("Ежевика и ёлки"), disc("Ёжик в тумане"), disc("Ералаш")});
        program.folder.useCatalogue(QStringLiteral("discs.dbf"));
        program.start();
        ASSERT_TRUE(program.state.loaded());
        main().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&main()));
    }
    Tmain& main() { return program.main(); }
    QString currentTitle() { return main().mainQuery().field(QStringLiteral("NAM")); }
    // Each character goes where the keyboard focus is when it is typed.
    void type(const QString& text)
    {
        for (const QChar ch : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(QApplication::focusWidget(), &press);
        }
    }

    ProgramFixture program;
};

// Whichever column is current, typing searches the titles, «ё» taken for «е».
TEST_P(TypingInTheGrid, SearchesTheTitlesFromAnyColumn)
{
    QTableView& grid = *main().grid;
    grid.setFocus();
    grid.setCurrentIndex(grid.model()->index(0, GetParam()));
    ASSERT_EQ(QApplication::focusWidget(), &grid);
    ASSERT_EQ(currentTitle(), QStringLiteral("Doom"));

    type(QStringLiteral("еж"));
    EXPECT_EQ(currentTitle(), QStringLiteral("Ежевика и ёлки"));
    type(QStringLiteral("и"));
    EXPECT_EQ(currentTitle(), QStringLiteral("Ёжик в тумане"));
    EXPECT_EQ(grid.currentIndex().row(), 2);
    // What was typed is in the search field, which holds the keys from the first one on.
    EXPECT_EQ(main().searchField->width(), 250);
    EXPECT_EQ(main().searchField->text(), QStringLiteral("ежи"));
    EXPECT_EQ(QApplication::focusWidget(), main().searchField);

    // Back in the grid, typing starts a new search.
    QTest::keyClick(main().searchField, Qt::Key_Escape);
    ASSERT_EQ(QApplication::focusWidget(), &grid);
    type(QStringLiteral("ер"));
    EXPECT_EQ(currentTitle(), QStringLiteral("Ералаш"));
    EXPECT_EQ(main().searchField->text(), QStringLiteral("ер"));
}

INSTANTIATE_TEST_SUITE_P(Columns, TypingInTheGrid, ::testing::Values(0, 1, 3),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == 0   ? std::string("RowNumbers")
                                    : info.param == 1 ? std::string("Titles")
                                                      : std::string("Types");
                         });

// Keys the grid has its own use for keep it: moving, a blank, and a letter
// with Ctrl (a shortcut's key, even where no shortcut takes it).
TEST_F(QuickSearch, ArrowsAndShortcutsInTheGridOpenNoSearch)
{
    main().grid->setFocus();
    main().mainQuery().moveTo(1);
    QTest::keyClick(main().grid, Qt::Key_Down);
    EXPECT_EQ(currentRow(), 2);
    QTest::keyClick(main().grid, Qt::Key_Space);
    QKeyEvent withCtrl(QEvent::KeyPress, Qt::Key_J, Qt::ControlModifier, QStringLiteral("j"));
    QApplication::sendEvent(main().grid, &withCtrl);
    EXPECT_EQ(finder().width(), 1);
    EXPECT_EQ(currentRow(), 2);
    EXPECT_EQ(QApplication::focusWidget(), main().grid);
}

} // namespace
} // namespace korvel::test
