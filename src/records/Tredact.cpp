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
#include <QScreen>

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

const QString Caption = QStringLiteral("Редактирование записи");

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
    : ChromeDialog(Caption, QSize(505, 441), &main.widget()), state_(state), main_(main),
      listQuery_(std::make_unique<Query>(main.connection())),
      writeQuery_(std::make_unique<Query>(main.connection()))
{
    setObjectName(QStringLiteral("Tredact"));
    addDragSurface(addTitle(Caption, 8));

    form_ = buildDiscForm(this, editCaptions(), 372);
    diskname = form_.diskname;
    disktyp = form_.disktyp;
    GroupBox1 = form_.diskgen;
    diskowner = form_.diskowner;
    diskuser = form_.diskuser;
    dateback = form_.dateback;
    diskcomment = form_.diskcomment;
    name1 = form_.name1;
    type1 = form_.type1;
    gen1 = form_.gen1;
    own = form_.own;
    whr = form_.whr;
    date1 = form_.date1;
    deldate = form_.dateCheck;
    Memo1 = form_.Memo1;

    addbtn = addPanel(QStringLiteral("addbtn"), QStringLiteral("Применить"), {340, 410});
    closebtn = addPanel(QStringLiteral("closebtn"), QStringLiteral("Отмена"), {424, 410});
    aplybutton = addKeyboardButton(addbtn, QStringLiteral("aplybutton"), true);
    cancelbutton = addKeyboardButton(closebtn, QStringLiteral("cancelbutton"), false);
    connect(addbtn, &PanelButton::clicked, this, &Tredact::addbtnClick);
    connect(closebtn, &PanelButton::clicked, this, &Tredact::closebtnClick);
    new KeyboardColourMoves(aplybutton, cancelbutton, name1, addbtn, closebtn);

    for (QWidget* surface : form_.pointerSurfaces())
        addResetSurface(surface, {}, [this] { FormMouseMove(); });
    setFrameReset({}, [this] { FormMouseMove(); });

    const QList<QWidget*> tabOrder{name1, type1,   gen1,  own,        whr,
                                   date1, deldate, Memo1, aplybutton, cancelbutton};
    for (qsizetype i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);
}

Tredact::~Tredact() = default;

void Tredact::showEvent(QShowEvent* event)
{
    if (const QScreen* screen = main_.widget().screen())
        move(screen->availableGeometry().center() - rect().center());
    ChromeDialog::showEvent(event);
    FormActivate();
}

void Tredact::FormActivate()
{
    const Query& rows = main_.mainQuery();
    row_ = records::currentRow(rows);
    key_ = records::currentField(rows, schema::fieldName(schema::Field::Nam));
    const QString comment = main_.commentText();
    hadComment_ = !comment.isEmpty();

    name1->setText(key_);
    type1->setEditText(records::currentField(rows, schema::fieldName(schema::Field::Typ)));
    gen1->setEditText(records::currentField(rows, schema::fieldName(schema::Field::Gen)));
    own->setEditText(records::currentField(rows, schema::fieldName(schema::Field::Own)));
    whr->setEditText(records::currentField(rows, schema::fieldName(schema::Field::Wher)));
    Memo1->setPlainText(comment);
    // The picker shows the stored return date; a disc without one shows today.
    storedReturn_ =
        ShortDate::parse(records::currentField(rows, schema::fieldName(schema::Field::Dat2)));
    if (storedReturn_)
        deldate->setChecked(false);
    date1->setDate(storedReturn_.value_or(state_.clock->today()));
    deldateClick();
    shownReturn_ = date1->date();
    shownErase_ = deldate->isChecked();
    try {
        const QString& table = state_.BaseFile;
        records::refillValueList(*listQuery_, type1, table, schema::sqlName(schema::Field::Typ));
        records::refillValueList(*listQuery_, gen1, table, schema::sqlName(schema::Field::Gen));
        records::refillValueList(*listQuery_, own, table, schema::sqlName(schema::Field::Own));
        records::refillValueList(*listQuery_, whr, table, schema::sqlName(schema::Field::Wher));
    } catch (const StoreError& error) {
        state_.prompter->showError(error);
    }
    name1->setFocus();
}

void Tredact::deldateClick()
{
    date1->setEnabled(!deldate->isChecked());
}

void Tredact::FormMouseMove()
{
    if (form_.ownerIsUser())
        deldate->setChecked(true);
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
    try {
        records::moveToRow(main_.mainQuery(), row_);
    } catch (const StoreError&) {
        // The view shrank: the grid stays where the re-opened view put it.
    }
}

void Tredact::apply()
{
    if (!form_.requiredFilled()) {
        state_.prompter->message(Caption, form_.missingFieldsMessage(), MessageIcon::Warning,
                                 MessageButtons::Ok);
        return;
    }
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
    const undo::SeenRows before = undo::rowsTitled(*writeQuery_, state_.BaseFile, disc.key);
    if (records::applyEditUnlessTitleTaken(*writeQuery_, state_.BaseFile, disc, history) ==
        records::EditOutcome::TitleExists) {
        state_.prompter->message(Caption, QStringLiteral("Диск с таким названием уже существует!"),
                                 MessageIcon::Warning, MessageButtons::Ok);
        return;
    }
    undo::UndoStep step =
        undo::rewritten(*writeQuery_, before, disc.title, undo::editWhat(disc.key));
    loans::addTakeBack(step, history);
    state_.undo->push(std::move(step));
    main_.catalogueView().refresh();
    accept();
    if (history.failure)
        state_.prompter->showError(history.failure->text());
}

void Tredact::closebtnClick()
{
    listQuery_->close();
    writeQuery_->close();
    reject();
}

} // namespace korvel
