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
