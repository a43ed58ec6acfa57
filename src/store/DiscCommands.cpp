#include "store/DiscCommands.h"

#include "store/QueryStatement.h"
#include "store/engine/Query.h"

namespace korvel::records {

AddOutcome addUnlessTitleExists(Query& query, const QString& table, const NewDisc& disc)
{
    openStatement(query, titleCount(table, disc.title));
    const int count = query.rowCount() > 0 ? query.value(0, 0).toInt() : 0;
    query.close();
    if (count >= 1)
        return AddOutcome::TitleExists;
    executeStatement(query, insertDisc(table, disc));
    return AddOutcome::Added;
}

void applyEdit(Query& query, const QString& table, const EditedDisc& disc)
{
    executeStatement(query, updateDisc(table, disc));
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
