// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/engine/FileSystem.h"
#include "store/engine/Mutex.h"

#include <QHash>
#include <QString>
#include <memory>
#include <vector>

namespace korvel {

class TableData;

// The versions of its tables that one connection's statements read. A table
// is read whole only when its files changed since the connection last read
// or wrote them (another identity, size or modification time; a change time
// alone, as a hard link, chmod or backup tool makes, counts only when the
// first bytes of the files changed too); the connection's own
// writes bring the kept version up to date by reading back only what they
// touched. A statement reads and writes under its lock on the table file, so
// it sees one consistent version; an open query keeps the version it was
// given, which no later write changes.
//
// current(), written() and forget() are called under the lock on the table
// file that the statement (or the caller, as the upgrade and the copy do)
// holds, so what they read is one consistent version. kept() is asked under
// it by a statement and without it by the window's view service, which only
// wants to know whether a view it remembers is still the table's version:
// kept() compares the files' stamps and first bytes and reads nothing else,
// and a write in progress at that moment shows as a change. The connection's
// own calls (clear, the two settings, damageOf) touch no file.
//
// The window's thread and a view's worker thread call in at the same time,
// so every call holds the mutex below for its whole length; Clang's
// thread-safety analysis checks each access to what it guards.
class TableSnapshots
{
public:
    explicit TableSnapshots(FileSystem& files) : files_(files) {}

    // Whether versions are kept from one statement to the next (as the window
    // wants) or each statement reads the files for itself (korvel-sql, which
    // runs one): then nothing is kept, and a select given its lock maps the
    // files instead of copying them.
    void setKeepsVersions(bool keeps) EXCLUDES(lock_)
    {
        const MutexLock locked(lock_);
        keepsVersions_ = keeps;
    }
    bool keepsVersions() const EXCLUDES(lock_)
    {
        const MutexLock locked(lock_);
        return keepsVersions_;
    }

    // The table as its files hold it now, read again only when they changed.
    // heldLock: the statement's lock on the table, which a version that maps
    // the files holds for as long as it lives.
    std::shared_ptr<const TableData> current(const QString& path,
                                             const std::shared_ptr<const void>& heldLock = nullptr)
        EXCLUDES(lock_);
    // The kept version while the files still match it, else null (nothing read).
    std::shared_ptr<const TableData> kept(const QString& path) EXCLUDES(lock_);
    // After this connection wrote the table under its exclusive lock: before
    // is the version the write started from (null when none was kept),
    // changed the records rewritten in place; appended records and memo
    // entries are found from the files' new sizes.
    void written(const QString& path, const std::shared_ptr<const TableData>& before,
                 const std::vector<std::uint32_t>& changed) EXCLUDES(lock_);
    void forget(const QString& path) EXCLUDES(lock_);
    void clear() EXCLUDES(lock_);

    // A damaged table is read as its sound part instead of refused.
    void setReadsSoundPart(bool on) EXCLUDES(lock_)
    {
        const MutexLock locked(lock_);
        readsSoundPart_ = on;
    }
    // The damage of the last version read of path; "" when none.
    QString damageOf(const QString& path) const EXCLUDES(lock_);

private:
    struct Stamps
    {
        FileStamp table;
        QString memoPath;
        FileStamp memo;
        bool operator==(const Stamps& other) const
        {
            return table == other.table && memoPath == other.memoPath &&
                   (memoPath.isEmpty() || memo == other.memo);
        }
    };
    struct Entry
    {
        std::shared_ptr<const TableData> data;
        Stamps stamps;
        QByteArray heads; // the first bytes of table and memo file, as kept
    };

    Stamps stampsOf(const QString& path) const;

    QByteArray headsOf(const Stamps& stamps, const QString& path) const;
    // entry is one of entries_, which the caller holds the mutex for.
    bool stillMatches(const QString& path, Entry& entry) const REQUIRES(lock_);
    std::shared_ptr<const TableData> keptLocked(const QString& path) REQUIRES(lock_);
    void keep(const QString& path, std::shared_ptr<const TableData> data, const Stamps& before)
        REQUIRES(lock_);
    void noteDamage(const QString& path, const TableData& data) REQUIRES(lock_);

    FileSystem& files_;
    mutable Mutex lock_;
    QHash<QString, Entry> entries_ GUARDED_BY(lock_);
    bool keepsVersions_ GUARDED_BY(lock_) = true;
    bool readsSoundPart_ GUARDED_BY(lock_) = false;
    QHash<QString, QString> damages_ GUARDED_BY(lock_); // of the last version read of each table
};

} // namespace korvel
