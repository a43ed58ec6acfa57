// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace korvel {

// Work that can take long on a large catalogue (a sort of a million titles,
// copying or rebuilding the files) runs on a thread of its own while the
// window stays painted. Once it has taken longer than delayMs(), a progress
// dialog over the window says what is being done; quicker work shows nothing
// and is waited for as if it ran in the window's thread (no event is handled
// meanwhile).
//
// The work must not touch any widget, nor the main data set the grid reads:
// it gets its rows or writes its files, and the caller shows the outcome once
// run() returns. A StoreError (or any exception) the work throws is thrown
// again by run(). While it runs, the user's keys and clicks wait, as they did
// when the work ran in the window's own thread.
class LongWork
{
public:
    // How long work runs before its progress shows: half a second, or what a
    // test set (0 shows it at once).
    static int delayMs();
    static void setDelayForTesting(int milliseconds); // a negative value restores the default

    // True while run() waits: commands that arrive by themselves (a file
    // handed by another copy of the program) wait for it to end.
    static bool busy();

    // caption is the progress dialog's title, label the line it shows.
    static void run(QWidget* parent, const QString& caption, const QString& label,
                    const std::function<void()>& work);
};

} // namespace korvel
