// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/engine/FileSystem.h"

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
// touched. Every call is made under the statement's lock on the table, so a
// statement sees one consistent version; an open query keeps the version it
// was given, which no later write changes.
class TableSnapshots
{
public:
    explicit TableSnapshots(FileSystem& files) : files_(files) {}

    // Whether versions are kept from one statement to the next (as the window
    // wants) or each statement reads the files for itself (korvel-sql, which
    // runs one): then nothing is kept, and a select given its lock maps the
    // files instead of copying them.
    void setKeepsVersions(bool keeps) { keepsVersions_ = keeps; }
    bool keepsVersions() const { return keepsVersions_; }

    // The table as its files hold it now, read again only when they changed.
    // heldLock: the statement's lock on the table, which a version that maps
    // the files holds for as long as it lives.
    std::shared_ptr<const TableData> current(const QString& path,
                                             const std::shared_ptr<const void>& heldLock = nullptr);
    // The kept version while the files still match it, else null (nothing read).
    std::shared_ptr<const TableData> kept(const QString& path);
    // After this connection wrote the table under its exclusive lock: before
    // is the version the write started from (null when none was kept),
    // changed the records rewritten in place; appended records and memo
    // entries are found from the files' new sizes.
    void written(const QString& path, const std::shared_ptr<const TableData>& before,
                 const std::vector<std::uint32_t>& changed);
    void forget(const QString& path);
    void clear();

    // A damaged table is read as its sound part instead of refused.
    void setReadsSoundPart(bool on) { readsSoundPart_ = on; }
    // The damage of the last version read of path; "" when none.
    QString damageOf(const QString& path) const;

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
    bool stillMatches(const QString& path, Entry& entry) const;
    void keep(const QString& path, std::shared_ptr<const TableData> data, const Stamps& before);

    FileSystem& files_;
    QHash<QString, Entry> entries_;
    bool keepsVersions_ = true;
    bool readsSoundPart_ = false;
    QHash<QString, QString> damages_; // of the last version read of each table
};

} // namespace korvel
