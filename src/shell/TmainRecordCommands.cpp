// SPDX-License-Identifier: GPL-3.0-or-later
#include "records/RecordRows.h"
#include "records/TAdd.h"
#include "records/Tcomment.h"
#include "records/Tgiver.h"
#include "records/Tredact.h"
#include "shell/Tmain.h"
#include "shell/Windows.h"
#include "store/CatalogueSchema.h"
#include "store/CatalogueStatements.h"
#include "store/Clock.h"
#include "store/DiscCommands.h"
#include "store/Prompter.h"
#include "store/QueryStatement.h"
#include "store/ReturnDecision.h"
#include "store/UndoSteps.h"
#include "store/engine/StoreError.h"

// The main window's handlers for the disc commands: add, delete, edit, give,
// return and the comment viewer.

namespace korvel {

namespace {

// Runs the disc commands on the grid's current row. The add, edit, give and comment handlers only
// open a modal window, the first three after setting a prompt in panel 0. Delete and return do
// their work here: they read the row's fields, ask where a question is due, and note the rows of
// that title. Then they change the catalogue, push an undo step and refresh the view. Both address
// the disc by its title rather than by its place in the grid, and both show a store error through
// the prompter.
const QString ReturnCaption = QStringLiteral("Возврат диска");

// A changing statement on a query of its own, so the main data set keeps its statement.
void executeOnOwnQuery(Connection& connection, const QString& statement)
{
    Query query(connection);
    executeStatement(query, statement);
}

} // namespace

void Tmain::addItemClick()
{
    setPanelText(0,
                 QStringLiteral(
                     "Чтобы добавить диск вам нужно заполнить все поля кроме жанра и комментария"));
    windows().add->exec();
}

void Tmain::editItemClick()
{
    setPanelText(0, QStringLiteral("Редактирование записи"));
    windows().redact->exec();
}

void Tmain::giveItemClick()
{
    setPanelText(0,
                 QStringLiteral("Выберете кому и на какой срок вы хотите отдать выделенный диск"));
    windows().giver->exec();
}

void Tmain::commentClick()
{
    windows().comment->exec();
}

void Tmain::gridDoubleClick()
{
    // The flag comes from setDoubleClickAction, which also sets the pop-up menu's default item, so
    // a double click matches that item.
    if (dblClickEdits_)
        editItemClick();
    else
        commentClick();
}

void Tmain::deleteItemClick()
{
    try {
        // Read once, before the question: the same title then serves the snapshot, the delete and
        // the undo step.
        const QString title =
            records::currentField(view_.rows(), schema::fieldName(schema::Field::Nam));
        // With the confirmation setting off, the && stops here and the disc is deleted unasked.
        // Otherwise any answer but Yes returns before the catalogue is touched.
        if (state_.settings().read(settings::ConfirmDelete) &&
            state_.prompter->message(
                QStringLiteral("Удаление диска"), QStringLiteral("Удалить выделенный диск?"),
                MessageIcon::Question, MessageButtons::YesNoDefaultNo) != Answer::Yes)
            return;
        Query query(connection_);
        // Taken before the delete, since afterwards the rows can no longer be read for the undo
        // step.
        const undo::SeenRows before = undo::rowsTitled(query, state_.BaseFile, title);
        executeOnOwnQuery(connection_, records::deleteDisc(state_.BaseFile, title));
        // Reached only if the delete did not throw, so a failed one leaves no undo step behind.
        state_.undo->push(undo::deleted(query, before, undo::deleteWhat(title)));
        view_.refresh();
    } catch (const StoreError& error) {
        state_.prompter->showError(error);
    }
}

void Tmain::returnItemClick()
{
    // Kept from before the refresh, to put the selection back at the end.
    const int row = records::currentRow(view_.rows());
    try {
        const QString owner =
            records::currentField(view_.rows(), schema::fieldName(schema::Field::Own));
        const QString holder =
            records::currentField(view_.rows(), schema::fieldName(schema::Field::Wher));
        const QString title =
            records::currentField(view_.rows(), schema::fieldName(schema::Field::Nam));
        const QString user = state_.settings().readText(settings::Owner, settings::OwnerOnReturn);
        const QString& table = state_.BaseFile;

        // The window asks the case's question; the store turns case and answer
        // into the statement.
        const records::ReturnCase returnCase = records::returnCaseFor(owner, holder, user);
        // Ok stands for OwnComesBack, which asks nothing; the other three cases overwrite it.
        Answer answer = Answer::Ok;
        switch (returnCase) {
        case records::ReturnCase::AlreadyYours:
            answer = state_.prompter->message(
                ReturnCaption, QStringLiteral("Выделенный диск сейчас находится у вас."),
                MessageIcon::Information, MessageButtons::Ok);
            break;
        case records::ReturnCase::AtOwners:
            answer = state_.prompter->message(
                ReturnCaption,
                QStringLiteral("Выделенный диск находится у его владельца (не у вас). "
                               "Удалить диск из базы данных?"),
                MessageIcon::Question, MessageButtons::YesNo);
            break;
        case records::ReturnCase::BackToOwner:
            answer = state_.prompter->message(
                ReturnCaption,
                QStringLiteral("Вы возвращаете диск его владельцу. Удалить диск из базы данных?"),
                MessageIcon::Question, MessageButtons::YesNoCancel);
            break;
        case records::ReturnCase::OwnComesBack:
            break;
        }
        Query query(connection_);
        const undo::SeenRows before = undo::rowsTitled(query, table, title);
        // Called whatever the answer was, a No included; result.changed then decides whether there
        // is anything to undo and refresh.
        records::ReturnResult result = records::carryOutReturn(query, returnCase, answer, table,
                                                               title, owner, state_.clock->today());
        if (result.changed) {
            // A return that deletes the disc leaves no row of its title.
            const bool deleted = undo::rowsTitled(query, table, title).records.empty();
            // Two rows of one title with one left afterwards count as rewritten; with none left,
            // as deleted.
            undo::UndoStep step =
                deleted ? undo::deleted(query, before, undo::returnWhat(title))
                        : undo::rewritten(query, before, title, undo::returnWhat(title));
            // Must come before the push, which moves the step away.
            loans::addTakeBack(step, result.history);
            state_.undo->push(std::move(step));
            view_.refresh();
        }
        // This failure arrives in the result, not as an exception, so it is shown after any change
        // has been recorded and refreshed.
        if (result.history.failure)
            state_.prompter->showError(result.history.failure->text());
    } catch (const StoreError& error) {
        state_.prompter->showError(error);
    }
    // A try of its own, so the row is also put back after an error shown above.
    try {
        records::moveToRow(view_.rows(), row);
    } catch (const StoreError&) {
        // The view shrank: the failure is ignored.
    }
}

} // namespace korvel
