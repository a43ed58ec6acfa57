// SPDX-License-Identifier: GPL-3.0-or-later
// Long work: a progress dialog over the window once the work has taken longer
// than the delay, nothing for quick work, the window painted meanwhile, and
// the commands that can take long on a large catalogue going through it.

#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QProgressDialog>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <thread>

#include "ViewFixture.h"
#include "store/engine/Connection.h"
#include "store/engine/Query.h"
#include "store/engine/StoreError.h"
#include "view/LongWork.h"

namespace korvel::test {
namespace {

// Every progress dialog shown, as "title | label".
class ProgressWatch : public QObject
{
public:
    ProgressWatch() { qApp->installEventFilter(this); }
    ~ProgressWatch() override { qApp->removeEventFilter(this); }
    QStringList shown;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            if (auto* dialog = qobject_cast<QProgressDialog*>(watched))
                shown << dialog->windowTitle() + QStringLiteral(" | ") + dialog->labelText();
        }
        return false;
    }
};

// Counts the paint events a widget gets.
class PaintCount : public QObject
{
public:
    explicit PaintCount(QWidget* widget) { widget->installEventFilter(this); }
    std::atomic<int> paints{0};

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

QProgressDialog* shownProgress(QWidget& window)
{
    auto* dialog = window.findChild<QProgressDialog*>(QStringLiteral("longWorkProgress"));
    return dialog && dialog->isVisible() ? dialog : nullptr;
}

class LongWorkTest : public ViewFixture
{
protected:
    void TearDown() override
    {
        LongWork::setDelayForTesting(-1);
        ViewFixture::TearDown();
    }
};

// The work waits until the test has seen its progress dialog and a repaint of
// the grid, so the order is certain however fast the machine is.
TEST_F(LongWorkTest, SlowWorkShowsItsProgressWhileTheWindowKeepsPainting)
{
    LongWork::setDelayForTesting(30);
    ProgressWatch watch;
    PaintCount painted(main().grid->viewport());
    std::atomic<bool> release{false};
    bool sawProgress = false;
    int paintsSeen = 0;
    QElapsedTimer waited; // only so that a missing dialog fails instead of hanging
    waited.start();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (waited.elapsed() > 10000)
            release = true;
        if (!sawProgress && shownProgress(main())) {
            sawProgress = true;
            paintsSeen = painted.paints;
            main().grid->viewport()->update();
            return;
        }
        if (sawProgress && painted.paints > paintsSeen)
            release = true;
    });
    poll.start(5);
    bool ran = false;
    LongWork::run(&main(), QStringLiteral("Проверка"), QStringLiteral("Долгая работа..."), [&] {
        while (!release)
            std::this_thread::yield();
        ran = true;
    });
    poll.stop();
    EXPECT_TRUE(ran);
    EXPECT_TRUE(sawProgress);
    EXPECT_EQ(watch.shown, QStringList{QStringLiteral("Проверка | Долгая работа...")});
    EXPECT_EQ(shownProgress(main()), nullptr); // gone once the work ended
    EXPECT_FALSE(LongWork::busy());
}

TEST_F(LongWorkTest, QuickWorkShowsNothing)
{
    ProgressWatch watch;
    int sum = 0;
    LongWork::run(&main(), QStringLiteral("Проверка"), QStringLiteral("Долгая работа..."),
                  [&] { sum = 2 + 2; });
    processEvents();
    EXPECT_EQ(sum, 4);
    EXPECT_TRUE(watch.shown.isEmpty());
}

TEST_F(LongWorkTest, AFailureOfTheWorkReachesTheCaller)
{
    LongWork::setDelayForTesting(0);
    try {
        LongWork::run(&main(), QStringLiteral("Проверка"), QStringLiteral("Долгая работа..."), [] {
            throw StoreError(StoreError::Kind::InUse, QStringLiteral("Файл занят"));
        });
        ADD_FAILURE() << "no error";
    } catch (const StoreError& error) {
        EXPECT_EQ(error.text(), QStringLiteral("Файл занят"));
        EXPECT_EQ(error.kind(), StoreError::Kind::InUse);
    }
    EXPECT_EQ(shownProgress(main()), nullptr);
    EXPECT_FALSE(LongWork::busy());
}

// With no delay every such command shows its progress; the outcome is the one
// the command always had.
TEST_F(LongWorkTest, ASortTheClearAndSaveAsShowTheirProgress)
{
    LongWork::setDelayForTesting(0);
    ProgressWatch watch;
    main().gridTitleClick(1);
    EXPECT_EQ(watch.shown,
              QStringList{Tmain::caption() + QStringLiteral(" | Упорядочивание дисков...")});
    EXPECT_EQ(shownTitles(), (QStringList{QStringLiteral("Марс"), QStringLiteral("мастер"),
                                          QStringLiteral("Матрица"), QStringLiteral("Мафия"),
                                          QStringLiteral("Doom"), QStringLiteral("Word")}));

    watch.shown.clear();
    const QString copy = program.folder.catalogueDir() + QStringLiteral("copy.dbf");
    program.prompter.saveFile(copy);
    main().saveAsItemClick();
    EXPECT_EQ(watch.shown,
              (QStringList{QStringLiteral("Сохранение базы данных | Сохранение базы данных..."),
                           Tmain::caption() + QStringLiteral(" | Загрузка базы данных...")}));
    EXPECT_EQ(main().mainQuery().rowCount(), 6);
    EXPECT_EQ(main().panelText(2), QStringLiteral("Количество дисков: 6"));

    watch.shown.clear();
    program.prompter.answer(Answer::Yes);
    main().clearItemClick();
    ASSERT_GE(watch.shown.size(), 1);
    EXPECT_EQ(watch.shown.first(), QStringLiteral("Очистка базы | Очистка базы данных..."));
    EXPECT_EQ(main().mainQuery().rowCount(), 0);
    EXPECT_EQ(program.prompter.messageTexts().last(),
              QStringLiteral("Теперь база данных девственно чиста..."));
    EXPECT_EQ(shownProgress(main()), nullptr);
}

TEST_F(LongWorkTest, AQuickSortShowsNoProgress)
{
    ProgressWatch watch;
    main().gridTitleClick(1);
    main().gridTitleClick(1);
    processEvents();
    EXPECT_TRUE(watch.shown.isEmpty());
    EXPECT_EQ(shownTitles().first(), QStringLiteral("Мафия"));
}

// A view run again on a table that nothing changed takes its rows again; a
// disc added by the window or by another program since is in the view.
TEST_F(LongWorkTest, AViewRunAgainShowsWhatTheTableHoldsNow)
{
    const auto sortOffAndOn = [this] {
        main().gridTitleClick(1);
        main().gridTitleClick(1);
    };
    main().gridTitleClick(1);
    const QStringList sorted = shownTitles();
    sortOffAndOn();
    EXPECT_EQ(shownTitles(), sorted);

    Query& second = main().secondQuery();
    second.close();
    second.clearLines();
    second.addLine(QStringLiteral("insert into discs.dbf (nam, typ) values('Лес', 'Игры')"));
    second.execute();
    sortOffAndOn();
    EXPECT_EQ(shownTitles().first(), QStringLiteral("Лес"));
    EXPECT_EQ(main().panelText(2), QStringLiteral("Количество дисков: 7"));

    Connection other;
    other.setConnectionText(Connection::connectionTextFor(program.folder.catalogueDir()));
    other.connect();
    Query elsewhere(other);
    elsewhere.addLine(QStringLiteral("insert into discs.dbf (nam, typ) values('Альбом', 'Игры')"));
    elsewhere.execute();
    sortOffAndOn();
    EXPECT_EQ(shownTitles().mid(0, 2),
              (QStringList{QStringLiteral("Альбом"), QStringLiteral("Лес")}));
    EXPECT_EQ(main().panelText(2), QStringLiteral("Количество дисков: 8"));
}

// A command chosen from a menu: by the time its work holds the window's
// thread, the menu is gone and the grid it covered is painted again, quick
// work (no progress) and slow work alike.
TEST_F(LongWorkTest, AMenusCommandClosesTheMenuAndRepaintsBeforeTheWorkHoldsTheWindow)
{
    for (const int delay : {500, 0}) {
        SCOPED_TRACE(delay);
        LongWork::setDelayForTesting(delay);
        QMenu menu(&main());
        QAction* item = menu.addAction(QStringLiteral("По названию"));
        PaintCount painted(main().grid->viewport());
        std::atomic<int> paintsAtWork{-1};
        std::atomic<bool> menuOpenAtWork{true};
        std::atomic<bool> menuOpen{false};
        QObject::connect(&menu, &QMenu::aboutToShow, [&] { menuOpen = true; });
        QObject::connect(&menu, &QMenu::aboutToHide, [&] { menuOpen = false; });
        int paintsAtChoice = -1;
        QObject::connect(item, &QAction::triggered, [&] {
            paintsAtChoice = painted.paints;
            LongWork::run(&main(), Tmain::caption(), QStringLiteral("Упорядочивание дисков..."),
                          [&] {
                              paintsAtWork = painted.paints.load();
                              menuOpenAtWork = menuOpen.load();
                          });
        });
        menu.popup(main().grid->mapToGlobal(QPoint(40, 40)));
        processEvents();
        ASSERT_TRUE(menu.isVisible());
        menu.setActiveAction(item);
        QTest::keyClick(&menu, Qt::Key_Return);
        processEvents();
        EXPECT_FALSE(menu.isVisible());
        EXPECT_FALSE(menuOpenAtWork);
        EXPECT_GT(paintsAtWork, paintsAtChoice);
    }
}

// The progress dialog is wide enough for its title beside a frame's buttons.
TEST_F(LongWorkTest, TheProgressDialogsTitleIsNotCut)
{
    LongWork::setDelayForTesting(0);
    int width = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (QProgressDialog* dialog = shownProgress(main()))
            width = dialog->width();
    });
    poll.start(1);
    LongWork::run(&main(), Tmain::caption(), QStringLiteral("Упорядочивание дисков..."),
                  [] { std::this_thread::sleep_for(std::chrono::milliseconds(100)); });
    poll.stop();
    QFont bold = main().font();
    bold.setBold(true);
    EXPECT_GE(width, QFontMetrics(bold).horizontalAdvance(Tmain::caption()) + 100);
}

} // namespace
} // namespace korvel::test
