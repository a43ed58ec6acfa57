// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace korvel {

class FileSystem;

// File operations on a table together with its memo file, through the
// engine's file interface. Paths are those of the table files; the memo file
// is found beside it with .dbt in any letter case, and one that is made or
// renamed takes the letter case of its table's extension. A missing memo file
// is passed over. Every failure throws StoreError.
class TableFiles
{
public:
    explicit TableFiles(FileSystem& files) : files_(files) {}

    bool exists(const QString& table) const;
    QString memoOf(const QString& table) const; // the memo file beside table, "" when none
    // The memo file a table needs but lacks: its memo pointers are set and no
    // memo file is beside it. "" when nothing is missing. Such a table reads
    // with empty comments and refuses every write that would drop a pointer,
    // so a rebuild must not start. Throws StoreError for a damaged table.
    QString missingMemo(const QString& table) const;

    // Why a file name cannot be a table name in a statement (a path separator,
    // "..", white space, a name empty or too long); "" when it can. Ask before
    // creating anything under the name.
    static QString unusableNameReason(const QString& fileName);

    // Removes the table and its memo file; a table in use is refused.
    void remove(const QString& table);
    // Renames both; an existing target pair is replaced.
    void rename(const QString& from, const QString& to);
    // Copies both, replacing an existing target pair (a stale target memo
    // file goes when the source has none).
    void copy(const QString& from, const QString& to);

private:
    void removeMemoOf(const QString& table);

    FileSystem& files_;
};

} // namespace korvel
