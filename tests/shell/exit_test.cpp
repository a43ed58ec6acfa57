// Leaving the program: the exit command with and without "Confirm Exit", the
// close box, the widths and "Last Use" written by the exit splash.

#include <QAction>
#include <gtest/gtest.h>

#include "shell/Tmain.h"
#include "store/SettingsKeys.h"
#include "support/ProgramFixture.h"

using namespace korvel;
using namespace korvel::test;

namespace {

void openCatalogue(ProgramFixture& program)
{
    program.folder.createCatalogue(QStringLiteral("discs.dbf"), {{QStringLiteral("Doom"),
                                                                  QStringLiteral("Игры"),
                                                                  {},
                                                                  QStringLiteral("Я"),
                                                                  QStringLiteral("Я"),
                                                                  {},
                                                                  {},
                                                                  {}}});
    program.folder.useCatalogue(QStringLiteral("discs.dbf"));
    program.start();
    program.prompter.clear();
    program.state.ColumnWidths = {0.03, 0.25, 0.1, 0.1, 0.13, 0.13, 0.11, 0.11};
}

void expectWidthsWritten(const ProgramFixture& program)
{
    const SettingsFile file = program.folder.settings();
    for (int i = 0; i < 8; ++i)
        EXPECT_DOUBLE_EQ(file.readNumber(QString::fromLatin1(settings::ColumnWidthSection),
                                         QString::number(i), -1),
                         program.state.ColumnWidths[i])
            << i;
}

QString lastUse(const ProgramFixture& program)
{
    return program.folder.settings().readText(settings::LastUse, QString());
}

} // namespace

TEST(Exit, ConfirmedExitWritesWidthsAndLastUseThenEndsAfterTheSplash)
{
    ProgramFixture program;
    openCatalogue(program);
    program.clock.set(QDateTime(QDate(2024, 5, 15), QTime(18, 30, 5)));
    program.prompter.answer(Answer::Yes);
    program.main().exitItem->trigger();

    ASSERT_EQ(program.prompter.messageTexts(),
              QStringList{QStringLiteral("Хотите выйти из программы?")});
    EXPECT_EQ(program.prompter.lastMessage()->caption, QStringLiteral("Выход"));
    EXPECT_EQ(program.prompter.lastMessage()->icon, MessageIcon::Question);
    expectWidthsWritten(program);
    EXPECT_EQ(lastUse(program), SettingsFile::formatDateTime(program.clock.now()));
    EXPECT_EQ(program.pause.waits, std::vector<int>{2000});
    EXPECT_TRUE(program.ended());
    EXPECT_FALSE(program.main().isVisible());
}

TEST(Exit, NoKeepsTheProgramRunningButTheWidthsAreAlreadyWritten)
{
    ProgramFixture program;
    openCatalogue(program);
    program.prompter.answer(Answer::No);
    program.main().quitcd->trigger();

    EXPECT_FALSE(program.ended());
    EXPECT_TRUE(program.main().isVisible());
    expectWidthsWritten(program);
    EXPECT_EQ(lastUse(program), QString());
}

TEST(Exit, WithoutConfirmExitNothingIsAsked)
{
    ProgramFixture program;
    openCatalogue(program);
    program.folder.settings().writeSwitch(settings::ConfirmExit, false);
    program.main().quitcd->trigger(); // an unexpected question would fail the test

    EXPECT_TRUE(program.prompter.asked().empty());
    EXPECT_TRUE(program.ended());
    EXPECT_FALSE(lastUse(program).isEmpty());
    expectWidthsWritten(program);
}

TEST(Exit, CloseBoxNeverAsks)
{
    ProgramFixture program;
    openCatalogue(program);
    program.main().close();

    EXPECT_TRUE(program.prompter.asked().empty());
    EXPECT_TRUE(program.ended());
    EXPECT_EQ(program.pause.waits, std::vector<int>{2000});
    EXPECT_FALSE(lastUse(program).isEmpty());
    expectWidthsWritten(program);
}
