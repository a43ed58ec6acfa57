// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>
#include <QSet>
#include <QString>
#include <optional>
#include <vector>

#include "store/LoanStatements.h"
#include "store/Undo.h"
#include "store/engine/StoreError.h"

namespace korvel {

class Connection;
class Query;

namespace loans {

// One loan read back from the history.
struct Loan : LoanEntry
{
    bool isOpen() const { return !back.has_value(); }
    // Back after its due date, or still out past it.
    bool isLate(const QDate& today) const { return due && back.value_or(today) > *due; }
    // Days from giving to coming back (or to today while out).
    qint64 days(const QDate& today) const { return out.daysTo(back.value_or(today)); }
};

// The lending of one disc as a row of the catalogue tells it: at home when its
// holder is its owner, otherwise lent to the holder.
struct Lending
{
    QString title;
    QString owner;
    QString holder;
    std::optional<QDate> due;
    QDate recorded; // the row's record date: the day of its last change
    bool isLent() const { return holder != owner; }
};

// The first row of the catalogue that bears title (compared as "=" does), or
// none. Throws StoreError.
std::optional<Lending> lendingOf(Query& query, const QString& table, const QString& title);

// A failure to write the history: the catalogue's change stands and the
// caller shows this after it.
using HistoryFailure = std::optional<StoreError>;

// What one change wrote into the history: its failure, for the caller to
// show after the catalogue's change, and the action that takes the rows it
// wrote back, for the change's step back (none when it wrote nothing).
struct HistoryChange
{
    HistoryFailure failure;
    std::optional<undo::UndoAction> takeBack;
};

// Writes into the history what changed in the disc's lending: the loan that
// ended closes today, a new one opens today, a new due date goes to the open
// loan, a new title renames the disc's loans. Creates the history table when
// it has to write and there is none yet. Never throws.
[[nodiscard]] HistoryChange recordChange(Connection& connection, const QString& table,
                                         const std::optional<Lending>& before,
                                         const std::optional<Lending>& after, const QDate& today);

// Adds the change's take-back to the step of the catalogue's change: taken
// back last first, the history goes back before the catalogue does.
void addTakeBack(undo::UndoStep& step, HistoryChange& change);

// Every loan (or the loans of one title) in the order they were written; none
// when the history table is not there yet. Throws StoreError.
std::vector<Loan> readLoans(Connection& connection, const QString& table);
std::vector<Loan> readLoans(Connection& connection, const QString& table, const QString& title);

// The titles the catalogue holds now, to tell the loans of deleted discs.
// Throws StoreError.
QSet<QString> catalogueTitles(Connection& connection, const QString& table);

// Empties the history, when there is one, and returns the action that
// recalls its loans: the clear's step back holds it beside the catalogue's.
// Throws StoreError.
std::optional<undo::UndoAction> clearLoans(Connection& connection, const QString& table);

// What keeps the history from being read, checked when a catalogue opens; a
// missing history is no problem (it starts at the first loan).
HistoryFailure checkHistory(Connection& connection, const QString& table);

bool historyExists(const Connection& connection, const QString& table);

} // namespace loans
} // namespace korvel
