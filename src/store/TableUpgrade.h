// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QString>

#include "store/KeptCopies.h"

namespace korvel {

class Connection;
class Query;
class TableData;

// Rebuilds a catalogue table into the current layout (NAM, TYP, GEN, OWN,
// WHER, DAT, DAT2, COMM): an older table gains COMM, rows marked deleted are
// left behind, so the file is packed.
//
// The rebuild never loses a disc. The new table is built completely beside the
// old one as tmprry.dbf with tmprry.dbt and its rows are counted against the
// old table's; only then does it take the old table's place, by renames:
//   1. the old memo file is renamed to "<memo name>~" (kept as the backup),
//   2. tmprry.dbt is renamed to the table's memo name,
//   3. tmprry.dbf is renamed over the table file (the one step that commits),
//   4. the backup memo is removed.
// The table file itself always exists, old until step 3 and new after it. A
// failure during the swap rolls it back at once; a swap a killed process left
// half done is finished or rolled back at the start of the next rebuild in the
// same folder, before leftover tmprry files are removed, so those are never
// the only copy of anything.
//
// The rebuilt table keeps the old table's text encoding and language driver
// byte, so other programs read it as before.
//
// A table already in the current layout is not rebuilt for a few deleted
// rows: they stay marked (other dBase tools skip them, and Korvel can recall
// them) until they are more than a quarter of the table's records and take
// more than PackBytes of it. An ordinary start writes nothing. A damaged
// table never is: it is read for what is sound in it when the connection
// reads damaged tables so, and the outcome says what is damaged.
//
// Before the new table takes the old one's place, the old files are kept as a
// copy in place.root (see KeptCopies.h): why is told from the table, a dBase
// III table becoming dBase IV, a layout changing, or deleted rows going. Neither is a table whose
// memo file is missing (a rebuild would drop every comment's pointer) nor one the user may read but
// not write; both open for reading, and the outcome says why.
namespace table_upgrade {

struct Outcome
{
    enum class Kind {
        Rebuilt,     // the table was written anew in the current layout
        Unchanged,   // nothing to change; nothing was written
        MissingMemo, // its memo file is not there; nothing was written
        ReadOnly,    // the files refuse writing; nothing was written
        Damaged,     // the files are damaged: what is sound in them is read; nothing was written
    };
    Kind kind = Kind::Unchanged;
    QString note; // MissingMemo, ReadOnly and Damaged: what the user must be told, in Russian
    bool aboutMemoFile = false; // the note is about the memo file (see Prompter::MemoFileCaption)
};

inline const QString TempTable = QStringLiteral("tmprry.dbf");
inline const QString TempMemo = QStringLiteral("tmprry.dbt");

// Runs the rebuild of table (a file name in the folder of query's connection)
// through query, which is closed first, when the rebuild changes something;
// the connection is connected if it is not. Throws StoreError on any failure,
// with the old table in place; a table that bears the temporary table's name
// is refused before anything is touched.
// Deleted rows that take more than this, and more than a quarter of the
// records, are packed away at the start.
inline constexpr qint64 PackBytes = qint64(16) << 20;

// When deleted rows are many enough to pack: more than share of the records
// and more than bytes of the file. {0, 0} packs for any deleted row.
struct PackRule
{
    double share = 0.25;
    qint64 bytes = PackBytes;
    bool due(qint64 records, qint64 deleted, int recordLength) const
    {
        return deleted > 0 && double(deleted) > share * double(records) &&
               deleted * recordLength > bytes;
    }
};

Outcome run(Query& query, const QString& table, const kept_copies::Place& place = {},
            const QDateTime& now = QDateTime::currentDateTime(), const PackRule& rule = {});

// Puts a kept copy in the place of table (in the folder of query's
// connection), after keeping the present files as a copy too: the copy's
// files are copied beside the table as tmprry files and swapped in as a
// rebuild is. Throws StoreError, the present table in place, when the copy
// is damaged or a step fails.
void restore(Query& query, const QString& table, const kept_copies::KeptCopy& copy,
             const kept_copies::Place& place, const QDateTime& now);

// Writes what is sound in table (read as its sound part, its damage found)
// as a new table toTable in toFolder, through a temporary table there that
// takes the name only once every row is in it; a pair already under that
// name is replaced. The damaged files are only read. Throws StoreError.
void writeSoundCopy(const Connection& shared, const TableData& table, const QString& toFolder,
                    const QString& toTable);

// Finishes or rolls back a swap that a killed rebuild left in folder, then
// removes leftover tmprry files. run() does this first; exposed for tests.
void recover(Query& query);

} // namespace table_upgrade
} // namespace korvel
