// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>

#include "view/ValuePicker.h"

namespace korvel {

struct AppState;
class Tmain;
class TAdd;
class Tabout;
class Tstart;
class Texit_prog;
class Ttheme_crt;
class Tgiver;
class Tredact;
class Tcomment;
class Toptions;
class Thotkeys;
class Tupdater;

// Every window of the program, each created once and kept until the program
// ends; between uses a window is only hidden. Members are destroyed in reverse
// order, so the dialogs go before the main window.
struct Windows
{
    Windows();
    ~Windows();
    Windows(const Windows&) = delete;
    Windows& operator=(const Windows&) = delete;

    std::unique_ptr<Tmain> main;
    std::unique_ptr<TAdd> add;
    std::unique_ptr<Tabout> about;
    std::unique_ptr<Tstart> start;
    std::unique_ptr<Tsel_user> selUser;
    std::unique_ptr<Tsel_own> selOwn;
    std::unique_ptr<Tsel_typ> selTyp;
    std::unique_ptr<Tsel_dat> selDat;
    std::unique_ptr<Texit_prog> exitProg;
    std::unique_ptr<Ttheme_crt> themeCrt;
    std::unique_ptr<Tgiver> giver;
    std::unique_ptr<Tredact> redact;
    std::unique_ptr<Tsel_dat2> selDat2;
    std::unique_ptr<Tcomment> comment;
    std::unique_ptr<Toptions> options;
    std::unique_ptr<Thotkeys> hotkeys;
    std::unique_ptr<Tupdater> updater;
    std::unique_ptr<Tsel_gen> selGen;
};

// Creates the windows in the program's fixed order: Tmain (the reminder
// pending), then the upgrade pending, then TAdd, Tabout, Tstart, Tsel_user, Tsel_own,
// Tsel_typ, Tsel_dat, Texit_prog, Ttheme_crt, Tgiver, Tredact, Tsel_dat2,
// Tcomment, Toptions, Thotkeys, Tupdater, Tsel_gen. The main window is told
// where the others are (Tmain::windows()).
std::unique_ptr<Windows> createWindows(AppState& state);

} // namespace korvel
