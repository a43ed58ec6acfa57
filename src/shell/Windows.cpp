// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/Windows.h"

#include "info/Tabout.h"
#include "info/Thotkeys.h"
#include "info/Tupdater.h"
#include "prefs/Toptions.h"
#include "prefs/Ttheme_crt.h"
#include "records/TAdd.h"
#include "records/Tcomment.h"
#include "records/Tgiver.h"
#include "records/Tredact.h"
#include "shell/Texit_prog.h"
#include "shell/Tmain.h"
#include "shell/Tstart.h"
#include "view/ValuePicker.h"

namespace korvel {

// Builds the main window and the dialogs around it, and takes them down again. Each dialog's
// constructor gets the shared AppState and a reference to the main window, so createWindows makes
// Tmain first and the destructor drops it last. The constructor and destructor are defined here
// because unique_ptr needs the complete window types to delete them, and the header only declares
// most of them.
Windows::Windows() = default;

Windows::~Windows()
{
    // The dialogs first, in reverse order of creation, then the main window.
    selGen.reset();
    updater.reset();
    hotkeys.reset();
    options.reset();
    comment.reset();
    selDat2.reset();
    redact.reset();
    giver.reset();
    themeCrt.reset();
    exitProg.reset();
    selDat.reset();
    selTyp.reset();
    selOwn.reset();
    selUser.reset();
    start.reset();
    about.reset();
    add.reset();
    main.reset();
}

std::unique_ptr<Windows> createWindows(AppState& state)
{
    auto windows = std::make_unique<Windows>();
    windows->main = std::make_unique<Tmain>(state);
    Tmain& main = *windows->main;
    // Tmain keeps no claim on the struct. The address stays good after the return because the
    // struct lives on the heap and only its owner moves. The dialog pointers in it are still null
    // at this point.
    main.setWindows(windows.get());
    // Set between the constructors: Tmain's has already run by now, and the dialogs' constructors
    // run after it.
    state.UpgradePending = OncePerRun::Pending;
    windows->add = std::make_unique<TAdd>(state, main);
    windows->about = std::make_unique<Tabout>(state, main);
    windows->start = std::make_unique<Tstart>(state, main);
    windows->selUser = std::make_unique<Tsel_user>(state, main);
    windows->selOwn = std::make_unique<Tsel_own>(state, main);
    windows->selTyp = std::make_unique<Tsel_typ>(state, main);
    windows->selDat = std::make_unique<Tsel_dat>(state, main);
    windows->exitProg = std::make_unique<Texit_prog>(state, main);
    windows->themeCrt = std::make_unique<Ttheme_crt>(state, main);
    windows->giver = std::make_unique<Tgiver>(state, main);
    windows->redact = std::make_unique<Tredact>(state, main);
    windows->selDat2 = std::make_unique<Tsel_dat2>(state, main);
    windows->comment = std::make_unique<Tcomment>(state, main);
    windows->options = std::make_unique<Toptions>(state, main);
    windows->hotkeys = std::make_unique<Thotkeys>(state, main);
    windows->updater = std::make_unique<Tupdater>(state, main);
    windows->selGen = std::make_unique<Tsel_gen>(state, main);
    return windows;
}

} // namespace korvel
