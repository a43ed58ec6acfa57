// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

namespace korvel {

class FileSystem;

// The rollback journal of a table: before a statement rewrites bytes of the
// table file in place, the bytes it will overwrite and their offsets go into
// a file beside the table (discs.dbf-journal), synced, and only then is the
// table written. Once the table is synced the journal is removed. A journal
// found later belongs to a statement that was cut off: putting its bytes
// back returns the table to the state before that statement, so a power cut
// leaves a statement whole or not at all. After every completed statement
// the table's files alone are consistent; other dBase programs never need
// the journal.
class Journal
{
public:
    struct Range
    {
        qint64 offset = 0;
        QByteArray bytes; // the table's bytes there before the rewrite
    };

    // The journal's name beside the table.
    static QString pathFor(const QString& tablePath);
    static bool isJournalName(const QString& fileName);

    // Writes and syncs the journal of the ranges about to be rewritten.
    Journal(FileSystem& files, const QString& tablePath, const std::vector<Range>& ranges);
    // A journal not finished (the rewrite failed) is rolled back at once
    // when it can be, and otherwise left for the next statement.
    ~Journal();
    Journal(const Journal&) = delete;
    Journal& operator=(const Journal&) = delete;

    // The rewrite is synced: the journal goes.
    void finish();

    // Puts back what a journal left beside the table holds and removes it;
    // nothing when there is none. A journal cut short was written before
    // the table was touched and is only removed. Call under the table's
    // exclusive lock. Throws StoreError when the table cannot be restored.
    static void rollBack(FileSystem& files, const QString& tablePath);

private:
    FileSystem& files_;
    QString tablePath_;
    bool finished_ = false;
};

} // namespace korvel
