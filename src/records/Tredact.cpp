// SPDX-License-Identifier: GPL-3.0-or-later
#include "records/Tredact.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "records/RecordRows.h"
#include "store/CatalogueSchema.h"
#include "store/CatalogueStatements.h"
#include "store/CatalogueView.h"
#include "store/Clock.h"
#include "store/DiscCommands.h"
#include "store/Prompter.h"
#include "store/UndoSteps.h"
#include "store/engine/Query.h"
#include "store/engine/ShortDate.h"
#include "store/engine/StoreError.h"
#include "ui/AppState.h"
#include "ui/MainWindowAccess.h"
#include "ui/PanelButton.h"

namespace korvel {

namespace {

// Fills the shared disc form from the grid's current row and writes the changed fields back as one
// undoable edit. FormActivate() records the row, the title as key, whether there was a comment,
// and the return date as stored and as shown; apply() later compares the form with these values.
// addbtnClick() wraps apply(), reports its errors and puts the grid back on the remembered row.
const QString Caption = QStringLiteral("Редактирование записи");

// The values are matched by position, so two neighbouring captions could be swapped without an
// error from the compiler.
DiscFormCaptions editCaptions()
{
    return {QStringLiteral("Название компакт-диска"),
            QStringLiteral("Тип содержимого"),
            QStringLiteral("Жанр содержимого"),
            "GroupBox1",
            QStringLiteral("Имя владельца"),
            QStringLiteral("У кого сейчас находится диск"),
            QStringLiteral("Когда нужно вернуть диск"),
            QStringLiteral("Стереть дату возврата"),
            "deldate",
            QStringLiteral("Комментарий к записи")};
}

} // namespace

Tredact::Tredact(AppState& state, MainWindowAccess& main)
    : DiscFormDialog(state, main,
                     {Caption, "Tredact", QSize(505, 441), editCaptions(),
                      QStringLiteral("Применить"), QStringLiteral("Отмена"), "aplybutton",
                      "cancelbutton"})
{
    connect(addbtn, &PanelButton::clicked, this, &Tredact::addbtnClick);
}

Tredact::~Tredact() = default;

// The dialog is reused, so every remembered value has to be set again here; one left over from the
// previous opening would be applied to another disc.
void Tredact::FormActivate()
{
    const Query& rows = main_.mainQuery();
    row_ = records::currentRow(rows);
    // Kept apart from name1, where the user may type a new title, since the edit must still find
    // the disc under the old one.
    key_ = records::currentField(rows, schema::fieldName(schema::Field::Nam));
    const QString comment = main_.commentText();
    hadComment_ = !comment.isEmpty();

    name1->setText(key_);
    type1->setEditText(records::currentField(rows, schema::fieldName(schema::Field::Typ)));
    gen1->setEditText(records::currentField(rows, schema::fieldName(schema::Field::Gen)));
    own->setEditText(records::currentField(rows, schema::fieldName(schema::Field::Own)));
    whr->setEditText(records::currentField(rows, schema::fieldName(schema::Field::Wher)));
    Memo1->setPlainText(comment);
    // The box and the picker show what Apply would store: the stored return
    // date, or for a disc without one the box ticked and no date (unticking
    // it offers today).
    storedReturn_ =
        ShortDate::parse(records::currentField(rows, schema::fieldName(schema::Field::Dat2)));
    deldate->setChecked(!storedReturn_);
    date1->setDate(storedReturn_.value_or(state_.clock->today()));
    followDateCheck();
    // Taken after followDateCheck(), so that whatever it does to the picker counts as the starting
    // state and not as a change by the user.
    shownReturn_ = date1->date();
    shownErase_ = deldate->isChecked();
    // Failing to read the value lists is reported, but the form still opens with the fields
    // already filled.
    try {
        refreshValueLists();
    } catch (const StoreError& error) {
        state_.prompter->showError(error);
    }
    showStarts();
    name1->setFocus();
}

void Tredact::addbtnClick()
{
    try {
        apply();
    } catch (const StoreError& error) {
        // The dialog stays open with the user's input; the key stays the title
        // read at opening.
        state_.prompter->showError(error);
    }
    // Reached after a stored edit, a refused one and a failed one alike, because apply() may have
    // refreshed the view and moved the current row.
    try {
        records::moveToRow(main_.mainQuery(), row_);
    } catch (const StoreError&) {
        // The view shrank: the grid stays where the re-opened view put it.
    }
}

// A missing field or a taken title returns early and leaves the dialog open. For the return date,
// take a disc stored with 10 May: untouched controls keep 10 May, a new picker date replaces it,
// and ticking the box assigns no date.
void Tredact::apply()
{
    if (!requiredFieldsGiven())
        return;
    records::EditedDisc disc;
    disc.key = key_;
    disc.title = name1->text();
    disc.type = type1->currentText();
    disc.genre = gen1->currentText();
    disc.owner = own->currentText();
    disc.user = whr->currentText();
    disc.recorded = state_.clock->today();
    // A picker and box left as the dialog showed them keep the stored return
    // date, none included; a change to either decides it.
    if (date1->date() == shownReturn_ && deldate->isChecked() == shownErase_)
        disc.returnBy = storedReturn_;
    else if (!deldate->isChecked())
        disc.returnBy = date1->date();
    disc.comment = Memo1->toPlainText();
    disc.hadComment = hadComment_;

    loans::HistoryChange history;
    // Must be read before the edit, while the rows still have their old contents under the old
    // title; the undo step is built from them.
    const undo::SeenRows before = undo::rowsTitled(*writeQuery_, state_.BaseFile, disc.key);
    if (records::applyEditUnlessTitleTaken(*writeQuery_, state_.BaseFile, disc, history) ==
        records::EditOutcome::TitleExists) {
        sayTitleTaken();
        return;
    }
    // Looks the disc up by its new title, the one it has after the edit.
    undo::UndoStep step =
        undo::rewritten(*writeQuery_, before, disc.title, undo::editWhat(disc.key));
    // Has to come before push(), which takes the step over by move.
    loans::addTakeBack(step, history);
    state_.undo->push(std::move(step));
    main_.catalogueView().refresh();
    accept();
    // A failure in the loan history is told last: the edit is already stored, on the undo stack
    // and visible in the view.
    if (history.failure)
        state_.prompter->showError(history.failure->text());
}

} // namespace korvel
