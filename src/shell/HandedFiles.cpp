// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/HandedFiles.h"

#include <QApplication>

#include "shell/Tmain.h"
#include "ui/AppState.h"
#include "ui/ProgramEnd.h"
#include "view/LongWork.h"

namespace korvel {

namespace {

// How often a waiting file looks again whether the window is free.
constexpr int RetryMs = 150;

} // namespace

HandedFiles::HandedFiles(Tmain& main, QObject* parent) : QObject(parent), main_(main)
{
    retry_.setSingleShot(true);
    retry_.setInterval(RetryMs);
    connect(&retry_, &QTimer::timeout, this, &HandedFiles::openWhenReady);
}

void HandedFiles::hand(const QString& file)
{
    files_ << file;
    retry_.start(0);
}

void HandedFiles::handAtStart(const QString& file)
{
    main_.state().StartFile = file;
    hand(file);
}

void HandedFiles::openWhenReady()
{
    while (!files_.isEmpty()) {
        const ProgramEnd* ender = main_.state().ender;
        if (ender && ender->ended()) {
            files_.clear();
            return;
        }
        // The activation's own questions and any dialog the user has open are
        // modal: the file waits for them, as a click on «Загрузить» would, and
        // for long work under way.
        if (main_.activationCount() == 0 || main_.activating() || main_.isHidden() ||
            LongWork::busy() || QApplication::activeModalWidget() != nullptr) {
            retry_.start(RetryMs);
            return;
        }
        const QString file = files_.takeFirst();
        AppState& state = main_.state();
        // Opening a catalogue takes the start's reminder away; the catalogue
        // of the command line is the one the start's reminder is for.
        const OncePerRun reminder = state.ReminderPending;
        main_.loadCatalogueFile(file);
        if (!state.StartFile.isEmpty() && file == state.StartFile) {
            state.StartFile.clear();
            state.ReminderPending = reminder;
            if (!(state.ender && state.ender->ended()))
                main_.remindOverdue();
        }
        // The status bar tells of the catalogue open now, without waiting for
        // the pointer to move.
        if (!(state.ender && state.ender->ended()))
            main_.showState();
    }
}

} // namespace korvel
