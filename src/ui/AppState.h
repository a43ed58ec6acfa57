// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <array>
#include <memory>

#include "store/CatalogueSchema.h"
#include "store/SettingsFile.h"
#include "store/Undo.h"

namespace korvel {

class Prompter;
class Clock;
class Pause;
class UrlOpener;
class ProgramEnd;
class PrintPrompter;
class FileSystem;
class DesktopNotifier;

// The catalogue the main window works on: open, none chosen yet (a first
// run), or the remembered one not found or not readable.
enum class CatalogueState { Open, NoneLoaded, NotFound };

// A step the start does once a run: not yet due, due at the next
// activation (or catalogue opened), or done (or given up) for this run.
enum class OncePerRun { NotYet, Pending, Done };

// The process-wide record that every window reads and writes. One object,
// made by main() (or a test) and handed to every window at construction.
struct AppState
{
    // The seams through which the windows reach the user and the world.
    Prompter* prompter = nullptr;
    Clock* clock = nullptr;
    Pause* pause = nullptr;
    UrlOpener* urls = nullptr;
    ProgramEnd* ender = nullptr;         // ends the program (the exit splash, fatal errors)
    PrintPrompter* printing = nullptr;   // the print preview and the print dialog
    DesktopNotifier* notifier = nullptr; // the desktop's notifications; none shows nothing
    // The file interface the main window reaches the catalogue through; null
    // means the real files (tests hand in one that refuses or fails).
    std::shared_ptr<FileSystem> catalogueFiles;
    // The changes made to the open catalogue in this run, for «Отменить».
    std::shared_ptr<undo::UndoHistory> undo = std::make_shared<undo::UndoHistory>();

    QString ProgramDir; // ends in a path separator; base.ini lives here
    QString BaseDir;    // the open catalogue's folder, ends in a path separator
    QString BaseFile;   // the catalogue's file name, also its table name
    // The user's name and the appearance are base.ini's alone: read through
    // settings(), whose parsed file is kept while the file stays the same.

    QString TodayText;

    // Whether a catalogue is open, and why not: the note panel 0 shows when
    // no hint or command result covers it.
    CatalogueState catalogue = CatalogueState::NoneLoaded;
    bool loaded() const { return catalogue == CatalogueState::Open; }
    // The start's overdue reminder and its table upgrade, each done once a run.
    OncePerRun ReminderPending = OncePerRun::NotYet;
    // The catalogue named on the command line, until it has been opened: the
    // start then neither reports the remembered catalogue missing nor reminds
    // of its overdue discs, since the named one is what the user opened.
    QString StartFile;
    OncePerRun UpgradePending = OncePerRun::NotYet;
    std::array<double, schema::GridColumnCount> ColumnWidths{};

    // base.ini in ProgramDir; SettingsFile reads it again only once it has changed.
    SettingsFile settings() const { return SettingsFile(ProgramDir + QStringLiteral("base.ini")); }
};

} // namespace korvel
