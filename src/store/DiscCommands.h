// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>
#include <QString>
#include <optional>

#include "store/CatalogueStatements.h"
#include "store/LoanHistory.h"
#include "store/Prompter.h"
#include "store/ReturnDecision.h"

namespace korvel {

class Query;

// The record commands' steps on the catalogue, below the dialogs: each runs
// its statements on the query it is given (one of the dialog's own, never the
// main data set) and throws StoreError when the store refuses. The dialogs
// read their controls, call these and show the result.
namespace records {

enum class AddOutcome { Added, TitleExists };

// Adds the disc unless a disc of its title is already there: the count first,
// then the insert.
AddOutcome addUnlessTitleExists(Query& query, const QString& table, const NewDisc& disc);

enum class EditOutcome { Applied, TitleExists };

// Writes the edit to the row bearing the title the edit began with, unless the
// new title is another disc's: rows are addressed by title, so two discs of one
// title would be rewritten together from then on. Titles compare as the
// table's "=" does: exactly, letter case included, trailing blanks aside.
// An edit that changes the holder, the return date or the title is written to
// the loan history after the catalogue; what it wrote (or its failure) is
// left in history.
EditOutcome applyEditUnlessTitleTaken(Query& query, const QString& table, const EditedDisc& disc,
                                      loans::HistoryChange& history);

// Gives the disc of title to holder, until returnBy or without a return date,
// and opens its loan in the history. The catalogue's change stands whatever
// the history does: its failure is returned for the caller to show, with the
// action that takes the loan's row back for the give's step back.
[[nodiscard]] loans::HistoryChange give(Query& query, const QString& table, const QString& title,
                                        const QString& holder, const QDate& today,
                                        const std::optional<QDate>& returnBy);

// The statement the return command runs for its case and the user's answer to
// the case's question (a case without a question ignores it); "" changes nothing.
QString returnStatement(ReturnCase returnCase, Answer answer, const QString& table,
                        const QString& title, const QString& owner, const QDate& today);

struct ReturnResult
{
    bool changed = false;         // a statement ran on the catalogue
    loans::HistoryChange history; // the loan's end, or why it could not be written
};

// Runs the return's statement for its case and answer, then closes the disc's
// loan in the history: a disc that comes back, and one that goes back to its
// owner to be deleted, ends its loan today. Throws StoreError when the
// catalogue refuses.
ReturnResult carryOutReturn(Query& query, ReturnCase returnCase, Answer answer,
                            const QString& table, const QString& title, const QString& owner,
                            const QDate& today);

} // namespace records
} // namespace korvel
