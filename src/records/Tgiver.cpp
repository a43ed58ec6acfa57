// SPDX-License-Identifier: GPL-3.0-or-later
#include "records/Tgiver.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>

#include "records/DiscForm.h"
#include "records/RecordRows.h"
#include "store/CatalogueSchema.h"
#include "store/CatalogueStatements.h"
#include "store/CatalogueView.h"
#include "store/Clock.h"
#include "store/DiscCommands.h"
#include "store/Prompter.h"
#include "store/UndoSteps.h"
#include "store/engine/Query.h"
#include "store/engine/StoreError.h"
#include "ui/AppState.h"
#include "ui/MainWindowAccess.h"
#include "ui/PanelButton.h"

namespace korvel {

namespace {
// Records that the disc in the grid's current row goes to another person. showEvent runs
// FormActivate, which notes the row in row_ and resets the fields; okbtnClick runs give() and then
// returns the grid to row_. give() captures the old rows, writes the change, and builds one undo
// step covering the catalogue and the loan history. query_ belongs to the dialog and is separate
// from the main query, which supplies the title.
const QString Caption = QStringLiteral("Отдать диск");
}

Tgiver::Tgiver(AppState& state, MainWindowAccess& main)
    : ChromeDialog(Caption, QSize(201, 185), &main.widget()), state_(state), main_(main),
      query_(std::make_unique<Query>(main.connection()))
{
    setObjectName(QStringLiteral("Tgiver"));
    GroupBox1 = new QGroupBox(QStringLiteral("Кому вы отдаете диск"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(8, 8, 185, 52);
    whr = makeValueBox(GroupBox1, "whr");
    whr->setGeometry(8, 20, 169, 21);

    GroupBox2 = new QGroupBox(QStringLiteral("Когда диск должны вернуть"), this);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    GroupBox2->setGeometry(8, 66, 185, 76);
    date1 = makeDatePicker(GroupBox2);
    date1->setGeometry(8, 20, 169, 21);
    nodate = new QCheckBox(QStringLiteral("Не добавлять дату возврата"), GroupBox2);
    nodate->setObjectName(QStringLiteral("nodate"));
    nodate->setGeometry(8, 48, 169, 17);
    connect(nodate, &QCheckBox::toggled, this, &Tgiver::nodateClick);

    // The check box's text is wider in this system's font than where the design
    // was drawn: the dialog widens by what it lacks, the buttons stay centred.
    const int lacking = qMax(0, nodate->sizeHint().width() - nodate->width());
    // If the text needs 190 and the box has 169, lacking is 21: the groups grow from 185 to 206,
    // the fields from 169 to 190, and the buttons move right by 10.
    if (lacking > 0) {
        setClientSize(size() + QSize(lacking, 0));
        for (QWidget* grown : {static_cast<QWidget*>(GroupBox1), static_cast<QWidget*>(whr),
                               static_cast<QWidget*>(GroupBox2), static_cast<QWidget*>(date1),
                               static_cast<QWidget*>(nodate)})
            grown->resize(grown->width() + lacking, grown->height());
    }
    const int shift = lacking / 2;
    okbtn = addPanel(QStringLiteral("okbtn"), QStringLiteral("OK"), {20 + shift, 154});
    closebtn = addPanel(QStringLiteral("closebtn"), QStringLiteral("Назад"), {108 + shift, 154});
    connect(okbtn, &PanelButton::clicked, this, &Tgiver::okbtnClick);
    connect(closebtn, &PanelButton::clicked, this, &Tgiver::closebtnClick);
    setCancelPanel(closebtn);
}

Tgiver::~Tgiver() = default;

void Tgiver::showEvent(QShowEvent* event)
{
    ChromeDialog::showEvent(event);
    FormActivate();
}

void Tgiver::FormActivate()
{
    // Noted at opening because give() refreshes the view, and okbtnClick needs the number
    // afterwards.
    row_ = records::currentRow(main_.mainQuery());
    date1->setDate(state_.clock->today());
    // Must be blanked before the refill: refillValueList puts back the text it finds, so the name
    // from the last opening would otherwise survive.
    whr->setEditText(QString());
    try {
        records::refillValueList(*query_, whr, state_.BaseFile,
                                 schema::sqlName(schema::Field::Wher));
        nodate->setChecked(state_.settings().read(settings::NoDateOnGive));
    } catch (const StoreError& error) {
        state_.prompter->showError(error);
    }
    // Called directly because toggled is not emitted when setChecked changes nothing, and a failed
    // read skips setChecked altogether.
    nodateClick();
}

void Tgiver::nodateClick()
{
    date1->setEnabled(!nodate->isChecked());
}

void Tgiver::okbtnClick()
{
    try {
        give();
    } catch (const StoreError& error) {
        state_.prompter->showError(error);
    }
    try {
        // Reached after every outcome of give(), a missing name included. With row_ at -1 nothing
        // moves.
        records::moveToRow(main_.mainQuery(), row_);
    } catch (const StoreError&) {
        // As after an edit: a view that shrank leaves the grid where it is.
    }
}

void Tgiver::give()
{
    if (whr->currentText().isEmpty()) {
        state_.prompter->message(
            Caption, QStringLiteral("Выберите пользователя, которому хотите отдать диск."),
            MessageIcon::Warning, MessageButtons::Ok);
        return;
    }
    const QString title =
        records::currentField(main_.mainQuery(), schema::fieldName(schema::Field::Nam));
    const bool noDate = nodate->isChecked();
    std::optional<QDate> returnBy;
    if (!noDate)
        returnBy = date1->date();
    // Has to precede records::give: the undo step is built from the rows as they stood before the
    // change.
    const undo::SeenRows before = undo::rowsTitled(*query_, state_.BaseFile, title);
    loans::HistoryChange history = records::give(
        *query_, state_.BaseFile, title, whr->currentText(), state_.clock->today(), returnBy);
    undo::UndoStep step = undo::rewritten(*query_, before, title, undo::giveWhat(title));
    // The history change joins the same step before that step is moved onto the undo stack, so one
    // undo covers both.
    loans::addTakeBack(step, history);
    state_.undo->push(std::move(step));
    // The grid shows the change before anything else can fail.
    main_.catalogueView().refresh();
    // Only a give that was carried out keeps the box's state.
    state_.settings().writeSwitch(settings::NoDateOnGive, noDate);
    // A history failure arrives as a value, not as an exception. By then the give is written and
    // can be undone, so the dialog closes as after a success and the message follows.
    accept();
    if (history.failure)
        state_.prompter->showError(history.failure->text());
}

void Tgiver::closebtnClick()
{
    // The dialog object outlives its closing, so the query is closed here rather than left open
    // until the next showing.
    query_->close();
    reject();
}

} // namespace korvel
