// The status bar refresh MM and the hints shown in panel 0.

#include <QAction>
#include <QApplication>
#include <QStatusTipEvent>
#include <gtest/gtest.h>

#include "shell/Tmain.h"
#include "store/SettingsKeys.h"
#include "support/ProgramFixture.h"

using namespace korvel;
using namespace korvel::test;

TEST(StatusBar, MMWritesPanelZeroByStatusNoteAndRereadsTheSettings)
{
    ProgramFixture program;
    program.folder.settings().writeText(settings::Owner, QStringLiteral("Анна"));
    program.folder.settings().writeText(settings::BaseDir, QStringLiteral("/discs/"));
    program.createWindows();
    Tmain& m = program.main();

    const struct
    {
        int note;
        QString text;
    } cases[] = {
        {0, QStringLiteral("Загружена база данных: /discs/   Текущий пользователь: Анна")},
        {1, QStringLiteral("База данных не загружена. Используйте меню \"Файл\" для создания или "
                           "загрузки базы данных")},
        {2, QStringLiteral("База данных не найдена! Используйте меню \"Файл\" чтобы создать или "
                           "загрузить базу данных")},
    };
    for (const auto& c : cases) {
        program.state.StatusNote = c.note;
        m.MM();
        EXPECT_EQ(m.panelText(0), c.text) << c.note;
    }
    // A note of another value leaves the panel as it is; no Base File leaves panel 2 alone.
    m.setPanelText(0, QStringLiteral("hint"));
    m.setPanelText(2, QStringLiteral("kept"));
    program.state.StatusNote = 7;
    m.MM();
    EXPECT_EQ(m.panelText(0), QStringLiteral("hint"));
    EXPECT_EQ(m.panelText(2), QStringLiteral("kept"));
    EXPECT_EQ(program.state.Owner, QStringLiteral("Анна"));
    EXPECT_EQ(program.state.BaseDir, QStringLiteral("/discs/"));
    EXPECT_EQ(program.state.BaseFile, QString());
}

TEST(StatusBar, HintCoversPanelZeroAndGivesItBack)
{
    ProgramFixture program;
    program.createWindows();
    Tmain& m = program.main();
    m.setPanelText(0, QStringLiteral("normal"));
    QStatusTipEvent over(m.exitItem->statusTip());
    QApplication::sendEvent(&m, &over);
    EXPECT_EQ(m.panelText(0), QStringLiteral("Выйти из программы"));
    QStatusTipEvent away{QString()};
    QApplication::sendEvent(&m, &away);
    EXPECT_EQ(m.panelText(0), QStringLiteral("normal"));
}
