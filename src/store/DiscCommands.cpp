// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/DiscCommands.h"

#include "store/QueryStatement.h"
#include "store/StorableText.h"
#include "store/engine/Query.h"

namespace korvel::records {

namespace {

// Carries out the adding, editing, giving and returning of a disc as short runs of statements on
// the Query the caller supplies. Adding and editing call refuseUnstorable() first and count the
// discs of the title before they write. Editing, giving and returning read the disc's lending
// before the catalogue statement, work out in memory what it becomes, and hand both states to
// loans::recordChange(). The history is therefore reached only once the catalogue statement has
// run without throwing.
int discsTitled(Query& query, const QString& table, const QString& title)
{
    openStatement(query, titleCount(table, title));
    const int count = query.rowCount() > 0 ? query.value(0, 0).toInt() : 0;
    query.close();
    return count;
}

// The title as the table compares it: the blanks that pad a column do not count.
QString comparedTitle(const QString& title)
{
    // Only blanks at the end go: "Solaris  " becomes "Solaris", while " Solaris" keeps its leading
    // blank.
    qsizetype end = title.size();
    while (end > 0 && title[end - 1] == u' ')
        --end;
    return title.left(end);
}

} // namespace

AddOutcome addUnlessTitleExists(Query& query, const QString& table, const NewDisc& disc)
{
    refuseUnstorable(disc);
    if (discsTitled(query, table, disc.title) >= 1)
        return AddOutcome::TitleExists;
    executeStatement(query, insertDisc(table, disc));
    return AddOutcome::Added;
}

EditOutcome applyEditUnlessTitleTaken(Query& query, const QString& table, const EditedDisc& disc,
                                      loans::HistoryChange& history)
{
    refuseUnstorable(disc);
    // An edit that keeps the title skips the count, which would find the disc's own row and refuse
    // the edit.
    if (comparedTitle(disc.title) != comparedTitle(disc.key) &&
        discsTitled(query, table, disc.title) >= 1)
        return EditOutcome::TitleExists;
    // Looked up by disc.key, the title before the edit, and ahead of the update, since the update
    // may change the title the row is found by.
    const std::optional<loans::Lending> before = loans::lendingOf(query, table, disc.key);
    executeStatement(query, updateDisc(table, disc));
    std::optional<loans::Lending> after;
    if (before)
        after = loans::Lending{disc.title, disc.owner, disc.user, disc.returnBy, disc.recorded};
    history = loans::recordChange(query.connection(), table, before, after, disc.recorded);
    return EditOutcome::Applied;
}

loans::HistoryChange give(Query& query, const QString& table, const QString& title,
                          const QString& holder, const QDate& today,
                          const std::optional<QDate>& returnBy)
{
    const std::optional<loans::Lending> before = loans::lendingOf(query, table, title);
    executeStatement(query, giveDisc(table, title, holder, today, returnBy));
    // Starts from the old lending so that title and owner carry over; with no lending found, both
    // states stay empty.
    std::optional<loans::Lending> after = before;
    if (after) {
        after->holder = holder;
        after->due = returnBy;
        after->recorded = today;
    }
    return loans::recordChange(query.connection(), table, before, after, today);
}

QString returnStatement(ReturnCase returnCase, Answer answer, const QString& table,
                        const QString& title, const QString& owner, const QDate& today)
{
    switch (returnCase) {
    case ReturnCase::AlreadyYours:
        return {};
    case ReturnCase::AtOwners:
        return answer == Answer::Yes ? deleteDisc(table, title) : QString();
    case ReturnCase::BackToOwner:
        switch (answer) {
        case Answer::Yes:
            return deleteDisc(table, title);
        case Answer::No:
            return returnDisc(table, title, owner, today);
        default: // Cancel changes nothing
            return {};
        }
    // The answer plays no part here: the disc is returned whatever was passed.
    case ReturnCase::OwnComesBack:
        return returnDisc(table, title, owner, today);
    }
    return {};
}

ReturnResult carryOutReturn(Query& query, ReturnCase returnCase, Answer answer,
                            const QString& table, const QString& title, const QString& owner,
                            const QDate& today)
{
    const QString statement = returnStatement(returnCase, answer, table, title, owner, today);
    // An empty statement leaves changed false and touches neither the catalogue nor the history.
    if (statement.isEmpty())
        return {};
    const std::optional<loans::Lending> before = loans::lendingOf(query, table, title);
    executeStatement(query, statement);
    std::optional<loans::Lending> after = before;
    if (after) {
        // Deleted or kept, the disc is back with its owner.
        after->holder = after->owner;
        after->due.reset();
        after->recorded = today;
    }
    return {true, loans::recordChange(query.connection(), table, before, after, today)};
}

} // namespace korvel::records
