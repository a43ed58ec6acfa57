// The main window as designed: caption, size, tool bar, shortcuts, status panels.

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <gtest/gtest.h>

#include "shell/Tmain.h"
#include "support/ProgramFixture.h"
#include "view/CatalogueGrid.h"

using namespace korvel;
using namespace korvel::test;

TEST(MainWindow, CaptionSizeAndToolBarOrder)
{
    ProgramFixture program;
    program.folder.settings().writeText(QStringLiteral("KORVEL CONFIG"), QStringLiteral("Owner"),
                                        QStringLiteral("Я")); // no catalogue: the not-found path
    program.prompter.allowErrors(false);
    program.start();
    Tmain& m = program.main();

    EXPECT_EQ(m.windowTitle(), QStringLiteral("Korvel - Каталог дисков"));
    EXPECT_EQ(m.width(), 917);
    EXPECT_EQ(m.height() - m.menuBar()->height(), 460);
    EXPECT_EQ(m.ToolBar1->height(), 24);
    EXPECT_EQ(m.bar1->height(), 19);

    QStringList order;
    for (QAction* action : m.ToolBar1->actions())
        order << (action->isSeparator()      ? QStringLiteral("-")
                  : action == m.finderAction ? QStringLiteral("finder")
                                             : action->objectName());
    EXPECT_EQ(order.join(QLatin1Char(' ')),
              QStringLiteral("load save - addcd delcd - givecd returncd - showall - editcd - "
                             "search finder - opt - quitcd"));
    EXPECT_EQ(m.ToolBar1->widgetForAction(m.addcd)->width(), 50);
    EXPECT_EQ(m.finder->width(), 1);

    QStringList menus;
    for (QAction* action : m.menuBar()->actions())
        menus << action->text();
    EXPECT_EQ(menus.join(QLatin1Char('|')),
              QStringLiteral("Файл|Диск|Упорядочить|Отбор|Поиск|Настройки|?"));
}

TEST(MainWindow, Shortcuts)
{
    ProgramFixture program;
    program.createWindows();
    Tmain& m = program.main();
    const std::pair<QAction*, QKeySequence> keys[] = {
        {m.exitItem, QKeySequence(Qt::Key_F10)},
        {m.addItem, QKeySequence(QStringLiteral("Ctrl+A"))},
        {m.deleteItem, QKeySequence(QStringLiteral("Ctrl+D"))},
        {m.editItem, QKeySequence(QStringLiteral("Ctrl+E"))},
        {m.giveItem, QKeySequence(QStringLiteral("Ctrl+G"))},
        {m.returnItem, QKeySequence(QStringLiteral("Ctrl+B"))},
        {m.N9, QKeySequence(Qt::Key_F5)},
        {m.N11, QKeySequence(Qt::Key_F6)},
        {m.J1, QKeySequence(Qt::Key_F7)},
        {m.N68, QKeySequence(Qt::Key_F8)},
        {m.N23, QKeySequence(Qt::Key_F4)},
        {m.N69, QKeySequence(Qt::Key_F3)},
        {m.N49, QKeySequence(Qt::Key_F2)},
        {m.N73, QKeySequence(Qt::Key_F1)},
    };
    for (const auto& [action, key] : keys)
        EXPECT_EQ(action->shortcut(), key) << action->objectName().toStdString();
    EXPECT_EQ(m.N9->text(), QStringLiteral("Cвои диски"));
    EXPECT_EQ(m.N9->text().at(0), QLatin1Char('C')); // the Latin capital C
}

TEST(MainWindow, ColResizeGivesTheDesignProportionsWithoutStoredWidths)
{
    ProgramFixture program;
    program.folder.settings().writeText(QStringLiteral("KORVEL CONFIG"), QStringLiteral("Owner"),
                                        QStringLiteral("Я"));
    program.start();
    Tmain& m = program.main();
    ASSERT_EQ(m.bar1->width(), 917);
    ASSERT_EQ(m.t1->width(), 917);
    m.ColResize();
    EXPECT_EQ(m.panel(0)->width(), 524);
    EXPECT_EQ(m.panel(1)->width(), 244);
    EXPECT_EQ(m.t1->columnWidths(), (std::array<int, 8>{30, 231, 91, 91, 122, 122, 100, 100}));
}
