// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include "store/SettingsFile.h"

namespace korvel {

class Connection;
class FileSystem;
class Query;

// The file halves of the catalogue commands (create, open, save as, clear) and
// remembering or forgetting the catalogue in base.ini. The main window keeps
// the prompts and the messages; it calls these between them. A catalogue is a
// table file and its memo file (.dbt, in the letter case of the table's
// extension); every step moves, copies or removes the pair together.
namespace catalogue_files {

// The chosen path, or the name it becomes (its blanks underscored) in its
// folder, is already there.
bool nameTaken(const FileSystem& files, const QString& chosen, const QString& folder,
               const QString& table);

// What keeps a file named outside the open dialog (the command line, a later
// copy of the program) from being a catalogue: it is not there, is a folder or
// a device, cannot be read, or does not start as a dBase III/IV table does.
enum class NamedFileProblem { None, Missing, NotAFile, Unreadable, NotATable };
NamedFileProblem namedFileProblem(const QString& path);

// Makes the empty catalogue table on a connection of its own (the shared
// one keeps its folder). Throws StoreError.
void create(const Connection& shared, const QString& folder, const QString& table);

// Points the main connection at folder and opens every disc of table in the
// main data set. Throws StoreError.
void openMain(Connection& connection, Query& main, const QString& folder, const QString& table);

// The pair chosen under a name with blanks takes its underscored name (the
// open command): a pair already under that name goes first when replace is
// set. What is not there or refuses is passed over: opening the table
// afterwards reports any real problem.
void renameQuietly(FileSystem& files, const QString& folder, const QString& fromTable,
                   const QString& toTable, bool replace);

// Copies the pair as it is on disk (every disc, whatever the grid shows) to
// another name; a memo of the replaced table goes with it. Copying onto the
// pair itself (the same file under two spellings of its path) copies nothing,
// since a copy onto its own source would empty it. Throws StoreError when a
// copy fails; the source is left as it was.
void copy(FileSystem& files, const QString& fromFolder, const QString& fromTable,
          const QString& toFolder, const QString& toTable);

// The save as command's copy: a sound pair is copied as it is (copy()); a
// damaged one, read for what is sound in it, is written anew from its sound
// rows, so the copy is a catalogue to work on. The source files are only
// read. Throws StoreError.
void saveAs(const Connection& shared, const QString& fromFolder, const QString& fromTable,
            const QString& toFolder, const QString& toTable);

// Deletes every disc of table on query. Throws StoreError.
void clear(Query& query, const QString& table);

// Names the catalogue in base.ini, so the next start opens it, and returns the
// user's name as the file commands read it. Throws StoreError when the file
// refuses the write.
QString remember(SettingsFile& settings, const QString& folder, const QString& table);

// Forgets the catalogue's name, so the next start does not try it again. A
// settings file that refuses even this is passed over: the numbered error
// shown right after is what the user needs to hear.
void forget(SettingsFile settings);

// Names table again after a failed upgrade, when it is still in folder: the
// upgrade swaps only a complete copy in, so the old table is still there.
// Passed over when the settings file refuses.
void rememberIfPresent(SettingsFile settings, const FileSystem& files, const QString& folder,
                       const QString& table);

} // namespace catalogue_files
} // namespace korvel
