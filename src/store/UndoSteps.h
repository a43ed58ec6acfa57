// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "store/Undo.h"

namespace korvel {

class Query;

// The steps back from each kind of change to the catalogue. Each change names
// the rows it touches before or after it runs (through query, one of the
// caller's own, never the main data set), and its step takes them back by
// record number: deleted rows are recalled as they were, comment included;
// rewritten rows get their old values again; added rows are deleted. Before
// anything is taken back, every row must still hold the bytes the change left
// in it. All of these throw StoreError when the store refuses.
namespace undo {

// Rows of one table as they were seen: their record numbers (from 0) and a
// fingerprint of each record's bytes, deletion mark included.
struct SeenRows
{
    QString table;
    QString title; // the title they were found by; "" for every row
    std::vector<std::uint32_t> records;
    std::vector<std::size_t> prints;
    // Rewritten rows: each column's value as statement text, of the first row.
    std::vector<std::pair<QString, QString>> texts; // column, text
    std::vector<std::pair<QString, QString>> dates; // column, short date or "" for none
    bool alike = true;                              // every row held the same values
};

// The live rows bearing title, as they are now.
SeenRows rowsTitled(Query& query, const QString& table, const QString& title);
// Every live row of the table, as it is now (before a clear).
SeenRows allRows(Query& query, const QString& table);
// How many records the table file holds now, deleted ones included (before an
// import that appends rows).
std::uint32_t recordCount(Query& query, const QString& table);

// "1-5,9": records (from 0) as the records clause of a statement names them.
QString recordListText(const std::vector<std::uint32_t>& records);

// After the disc of title was added.
UndoStep added(Query& query, const QString& table, const QString& title);
// After the rows seen in before were rewritten and now bear title (an edit, a
// give, a return home); what is the status bar's name for the change.
UndoStep rewritten(Query& query, const SeenRows& before, const QString& title, const QString& what);
// After the rows seen in before were deleted (a delete, a return that deletes,
// a clear when before holds every row).
UndoStep deleted(Query& query, const SeenRows& before, const QString& what);

// The actions above, for steps that put several together (an import: the rows
// it appended from a record on, the rows it rewrote).
UndoAction deleteAppended(Query& query, const QString& table, std::uint32_t firstRecord);
UndoAction restoreRewritten(Query& query, const SeenRows& before, const QString& title);

// Rows of a table with every value of each, and how many records the table
// held, seen before a change that rewrites some of them and appends others
// (the loan history's writes: a rename, a loan closed or its date moved, a
// loan opened).
struct KeptRows
{
    QString table;
    std::uint32_t recordCount = 0;
    std::vector<std::uint32_t> records;
    std::vector<std::size_t> prints;
    // Each kept row's values as statement text, dates apart (short date or "").
    std::vector<std::vector<std::pair<QString, QString>>> texts;
    std::vector<std::vector<std::pair<QString, QString>>> dates;
};

// The live rows bearing any of titles, as they are now.
KeptRows keepRows(Query& query, const QString& table, const std::vector<QString>& titles);
// After the change: the action that writes the kept rows it rewrote back as
// they were, each by its record, and deletes the rows it appended; none when
// it changed nothing.
std::optional<UndoAction> restoreKept(Query& query, const KeptRows& before);

// The status bar's names of the changes.
QString addWhat(const QString& title);
QString editWhat(const QString& title);
QString giveWhat(const QString& title);
QString returnWhat(const QString& title);
QString deleteWhat(const QString& title);
QString clearWhat();

} // namespace undo
} // namespace korvel
