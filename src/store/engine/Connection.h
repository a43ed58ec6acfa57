// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/engine/Mutex.h"

#include <QDate>
#include <QString>
#include <functional>
#include <memory>

namespace korvel {

class FileSystem;
class TableSnapshots;

// The one way into a catalogue folder. Its connection text has the form
//   Provider=Microsoft.Jet.OLEDB.4.0;Data Source='<folder>';Extended Properties=DBASE IV;Persist
//   Security Info=False
// and only the Data Source folder matters to Korvel's engine: every table in
// that folder is reachable by its file name.
class Connection
{
public:
    // files: the file interface the engine reaches the disk through; null means the real files.
    explicit Connection(std::shared_ptr<FileSystem> files = nullptr);
    ~Connection();

    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    static QString connectionTextFor(const QString& folder);

    // Takes the Data Source of a connection text (a value quoted as such texts
    // quote it, its quote doubled inside, keeps every sign).
    void setConnectionText(const QString& text) EXCLUDES(lock_);
    // Points the connection at a folder given as it is, never read back out
    // of a text: any folder name Linux allows works. The way the program connects.
    void setFolder(const QString& folder) EXCLUDES(lock_);
    QString connectionText() const EXCLUDES(lock_);

    // Throws StoreError when the folder does not exist or the text names no folder.
    void connect() EXCLUDES(lock_);
    void disconnect() EXCLUDES(lock_);
    bool connected() const EXCLUDES(lock_);

    // The Data Source folder, ending in a path separator.
    QString folder() const EXCLUDES(lock_);
    FileSystem& files() const;
    std::shared_ptr<FileSystem> sharedFiles() const;
    // For a connection that runs a statement or two and ends (korvel-sql):
    // no version is kept between statements, and a select reads the files
    // through a mapping held under its lock instead of copying them.
    void setKeepsTableVersions(bool keeps);
    // Whether a damaged table reads as the part of it that is sound (every
    // write to it refused with its damage) instead of refusing every
    // statement. Off unless asked for: the window asks, so that a damaged
    // catalogue still opens for reading.
    void setReadsSoundPartOfDamaged(bool on);
    // The damage found in table (a file name in the folder) the last time
    // this connection read it in that way; "" when it was sound or unread.
    QString damageOf(const QString& table) const EXCLUDES(lock_);
    // The table versions this connection's statements read and keep current.
    TableSnapshots& snapshots() const { return *snapshots_; }

    // The day a write records in the table's header as its last change: the
    // system's date unless the program hands its own clock in.
    void setToday(std::function<QDate()> today) { today_ = std::move(today); }
    QDate today() const { return today_ ? today_() : QDate::currentDate(); }

private:
    std::shared_ptr<FileSystem> files_;
    // The window's thread points the connection elsewhere while a view's rows
    // may be read on another thread: the folder, the text and the state are
    // guarded by a mutex of their own.
    mutable Mutex lock_;
    QString text_ GUARDED_BY(lock_);
    QString folder_ GUARDED_BY(lock_);
    bool connected_ GUARDED_BY(lock_) = false;
    std::unique_ptr<TableSnapshots> snapshots_;
    std::function<QDate()> today_;
};

} // namespace korvel
