// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>
#include <functional>
#include <memory>

#include "shell/Windows.h"
#include "support/Fakes.h"
#include "support/TempProgramFolder.h"
#include "ui/AppState.h"

namespace korvel {
class Tmain;
}

namespace korvel::test {

// The whole program for a window test: an AppState wired to the fakes and to a
// temporary program folder, and every window created in the program's order.
//
//   ProgramFixture program;
//   program.folder.createCatalogue("discs.dbf", {{"Doom", "Игры", ...}});
//   program.folder.useCatalogue("discs.dbf");
//   program.start();                       // windows, show, first activation
//   EXPECT_EQ(program.main().panelText(2), "Количество дисков: 1");
//
// Modal dialogs block in exec(); script them beforehand with whenModal().
class ProgramFixture
{
public:
    ProgramFixture();
    ~ProgramFixture();

    TempProgramFolder folder;
    FakePrompter prompter;
    FakeClock clock;
    FakePause pause;
    FakeUrlOpener urls;
    FakeProgramEnd ender;
    FakePrintPrompter printing;
    AppState state;
    std::unique_ptr<Windows> windows;

    // Creates the windows (once); start() does it by itself.
    void createWindows();
    // Creates the windows, shows the main window and lets its first activation run.
    void start();
    // A catalogue of one disc («Doom», the user's own, with a comment),
    // remembered and started as the user starts it.
    void startOnOneDisc();
    Tmain& main();
    bool ended() const { return ender.ended(); }
};

// Runs action on the next modal dialog once it is shown (polling the event loop),
// e.g. to type a name into Tstart and press OK while the activation waits in exec().
// If no modal dialog appears within timeoutMs, the test fails.
void whenModal(std::function<void(QWidget* dialog)> action, int timeoutMs = 5000);

// Lets queued calls and posted events run.
void processEvents();

// Runs the event loop until condition holds or timeoutMs pass; returns the condition.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 3000);

} // namespace korvel::test
