// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/DiscCommands.h"

#include "store/QueryStatement.h"
#include "store/engine/Query.h"

namespace korvel::records {

namespace {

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
    qsizetype end = title.size();
    while (end > 0 && title[end - 1] == u' ')
        --end;
    return title.left(end);
}

} // namespace

AddOutcome addUnlessTitleExists(Query& query, const QString& table, const NewDisc& disc)
{
    if (discsTitled(query, table, disc.title) >= 1)
        return AddOutcome::TitleExists;
    executeStatement(query, insertDisc(table, disc));
    return AddOutcome::Added;
}

EditOutcome applyEditUnlessTitleTaken(Query& query, const QString& table, const EditedDisc& disc)
{
    if (comparedTitle(disc.title) != comparedTitle(disc.key) &&
        discsTitled(query, table, disc.title) >= 1)
        return EditOutcome::TitleExists;
    executeStatement(query, updateDisc(table, disc));
    return EditOutcome::Applied;
}

void give(Query& query, const QString& table, const QString& title, const QString& holder,
          const QDate& today, const std::optional<QDate>& returnBy)
{
    executeStatement(query, giveDisc(table, title, holder, today, returnBy));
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
    case ReturnCase::OwnComesBack:
        return returnDisc(table, title, owner, today);
    }
    return {};
}

} // namespace korvel::records
