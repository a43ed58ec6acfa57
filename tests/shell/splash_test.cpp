// SPDX-License-Identifier: GPL-3.0-or-later
// The start-up splash: the windows are built, hidden, while it shows, and it
// stays its five seconds in all, not five seconds more than the building.

#include <QApplication>
#include <QElapsedTimer>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

#include "shell/TSplashScreen.h"
#include "shell/Tmain.h"
#include "support/Fakes.h"
#include "support/ProgramFixture.h"

using namespace korvel;
using namespace korvel::test;

namespace {

QStringList shownWindows()
{
    QStringList shown;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible())
            shown << widget->windowTitle();
    }
    return shown;
}

} // namespace

TEST(Splash, WindowsAreBuiltHiddenBehindItAndItWaitsOnlyWhatIsLeft)
{
    ProgramFixture program;
    program.folder.createCatalogue(QStringLiteral("discs.dbf"), {});
    program.folder.useCatalogue(QStringLiteral("discs.dbf"));
    FakePause pause;
    QStringList shownWhileBuilding;
    qint64 building = 0;
    {
        TSplashScreen splash;
        splash.showFor(pause, 5000, [&] {
            QElapsedTimer timer;
            timer.start();
            program.createWindows();
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            shownWhileBuilding = shownWindows();
            building = timer.elapsed();
        });
        EXPECT_FALSE(splash.isVisible());
    }
    // Only the splash shows while the windows are built; the main window comes after.
    EXPECT_EQ(shownWhileBuilding, QStringList{QStringLiteral("Загрузка Korvel")});
    ASSERT_TRUE(program.windows);
    EXPECT_FALSE(program.main().isVisible());
    ASSERT_EQ(pause.waits.size(), 1u);
    EXPECT_LE(pause.waits[0], 5000 - building);
    EXPECT_GE(pause.waits[0], 3000); // the building took 0.3 s and a little, not seconds
}

TEST(Splash, WorkLongerThanItsTimeLeavesNothingToWait)
{
    FakePause pause;
    TSplashScreen splash;
    bool worked = false;
    splash.showFor(pause, 50, [&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(120));
        worked = true;
    });
    EXPECT_TRUE(worked);
    EXPECT_TRUE(pause.waits.empty());
    EXPECT_FALSE(splash.isVisible());
}

TEST(Splash, WithoutWorkItWaitsItsWholeTime)
{
    FakePause pause;
    TSplashScreen splash;
    splash.showFor(pause, 5000);
    ASSERT_EQ(pause.waits.size(), 1u);
    EXPECT_GE(pause.waits[0], 4900);
    EXPECT_LE(pause.waits[0], 5000);
}
