// SPDX-License-Identifier: GPL-3.0-or-later
#include "records/TAdd.h"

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
#include "store/engine/StoreError.h"
#include "ui/AppState.h"
#include "ui/MainWindowAccess.h"
#include "ui/PanelButton.h"

namespace korvel {

namespace {

// Adds discs to the catalogue one after another from a form that stays open. FormActivate fills
// the fields from the saved settings at an opening; each press of the add button runs addDisc,
// which saves the typed values, checks them, inserts the disc, pushes an undo step, refreshes the
// view and prepares the form for the next disc. writeQuery_ serves the insert and its undo step,
// listQuery_ the refilling of value lists.
const QString Caption = QStringLiteral("Добавление дисков");

DiscFormCaptions addCaptions()
{
    return {QStringLiteral("Введите название компакт-диска"),
            QStringLiteral("Выберите тип содержимого"),
            QStringLiteral("Выберите жанр содержимого"),
            "diskgen",
            QStringLiteral("Введите или выберите имя владельца"),
            QStringLiteral("У кого сейчас находится диск"),
            QStringLiteral("Когда нужно вернуть диск"),
            QStringLiteral("Не добавлять дату возврата"),
            "disdate",
            QStringLiteral("Введите комментарий к записи")};
}

} // namespace

TAdd::TAdd(AppState& state, MainWindowAccess& main)
    : DiscFormDialog(state, main,
                     {Caption, "TAdd", QSize(505, 521), addCaptions(), QStringLiteral("Добавить"),
                      QStringLiteral("Назад"), "addbutton", "backbutton"})
{
    Config = new QGroupBox(QStringLiteral("Конфигурация"), this);
    Config->setObjectName(QStringLiteral("Config"));
    Config->setGeometry(8, 408, 489, 70);
    clean = new QCheckBox(QStringLiteral("Очищать форму при добавлении"), Config);
    clean->setObjectName(QStringLiteral("clean"));
    clean->setGeometry(8, 20, 473, 17);
    names = new QCheckBox(QStringLiteral("Помнить тип содержимого и имена"), Config);
    names->setObjectName(QStringLiteral("names"));
    names->setGeometry(8, 44, 473, 17);
    orderTabs({clean, names});

    connect(addbtn, &PanelButton::clicked, this, &TAdd::addbtnClick);
}

TAdd::~TAdd() = default;

void TAdd::FormActivate()
{
    // Lets a failure to save settings be reported again in this opening; remember() sets the flag
    // at the first one.
    rememberingReported_ = false;
    names->setToolTip(QStringLiteral("Автоматически вводить текущие тип и жанр содержимого,\n"
                                     "имя пользователя и имя владельца при последующем\n"
                                     "открытии окна добавления дисков"));
    try {
        // Every setting is read before a box or field is touched, so a read that throws leaves
        // them as the last use left them.
        const SettingsFile settings = state_.settings();
        const bool cleanForm = settings.read(settings::CleanForm);
        const bool disableDate = settings.read(settings::DisableDate);
        const bool remember = settings.read(settings::RememberFields);
        QString lastType, lastGenre, lastOwner, lastUser;
        // With the switch off the four strings stay empty, and the setEditText calls below blank
        // the fields.
        if (remember) {
            lastType = settings.read(settings::LastType);
            lastGenre = settings.read(settings::LastGenre);
            lastOwner = settings.read(settings::LastOwner);
            lastUser = settings.read(settings::LastUser);
        }
        names->setChecked(remember);
        clean->setChecked(cleanForm);
        disdate->setChecked(disableDate);
        // setChecked signals nothing when the state stays the same, so whatever depends on the box
        // is brought into line by a direct call.
        followDateCheck();

        date1->setDate(state_.clock->today());
        name1->clear();
        type1->setEditText(lastType);
        gen1->setEditText(lastGenre);
        own->setEditText(lastOwner);
        whr->setEditText(lastUser);
        refreshValueLists();
        showStarts();
    } catch (const StoreError& error) {
        state_.prompter->showError(error);
    }
    name1->setFocus();
}

void TAdd::addbtnClick()
{
    try {
        addDisc();
    } catch (const StoreError& error) {
        // The fields keep what the user typed; the dialog stays open.
        state_.prompter->showError(error);
    }
    // Runs after a refused or failed add too, since the result of addDisc is not looked at. It has
    // its own try block so that an error of the add does not prevent the move.
    try {
        records::moveToLastRow(main_.mainQuery());
    } catch (const StoreError& error) {
        state_.prompter->showError(error);
    }
}

bool TAdd::addDisc()
{
    // Written at every press, before any check, so a refused entry is what
    // the next opening offers.
    SettingsBatch typed;
    typed.write(settings::LastType, type1->currentText());
    typed.write(settings::LastGenre, gen1->currentText());
    typed.write(settings::LastOwner, own->currentText());
    typed.write(settings::LastUser, whr->currentText());
    remember(typed);

    if (!requiredFieldsGiven())
        return false;

    const QString& table = state_.BaseFile;
    const QDate today = state_.clock->today();
    records::NewDisc disc;
    disc.title = name1->text();
    disc.type = type1->currentText();
    disc.genre = gen1->currentText();
    disc.owner = own->currentText();
    disc.user = whr->currentText();
    disc.recorded = today;
    if (!disdate->isChecked())
        disc.returnBy = date1->date();
    disc.comment = Memo1->toPlainText();
    // On a taken title nothing below runs: no undo step is pushed, the view is not refreshed and
    // the fields keep their text for correction.
    if (records::addUnlessTitleExists(*writeQuery_, table, disc) ==
        records::AddOutcome::TitleExists) {
        sayTitleTaken();
        return false;
    }
    // Comes after the insert, which leaves by an exception when it fails, so the undo list gets no
    // step for a disc that was never added.
    state_.undo->push(undo::added(*writeQuery_, table, disc.title));
    main_.catalogueView().refresh();

    // Date, title and comment are reset after every added disc; the clean box decides only about
    // the value boxes.
    date1->setDate(today);
    name1->clear();
    SettingsBatch boxes;
    boxes.write(settings::DisableDate, disdate->isChecked());
    boxes.write(settings::RememberFields, names->isChecked());
    boxes.write(settings::CleanForm, clean->isChecked());
    remember(boxes);
    // A list learns of a value only when the new disc brought one it lacks:
    // the other lists already hold what the table holds.
    QList<std::pair<QComboBox*, schema::Field>> lacking;
    // Has to come before the boxes are blanked, because it tests their current text. If the type
    // list holds "CD" and "DVD" and the user typed "cd", the exact comparison finds no match and
    // that box is queried again.
    for (const auto& list : valueBoxes()) {
        if (!records::listHolds(list.first, list.first->currentText()))
            lacking << list;
    }
    // Blanking goes before the refill, which keeps whatever text a box shows: a cleared box stays
    // blank and an uncleared one keeps its value.
    if (clean->isChecked()) {
        for (const auto& list : valueBoxes())
            list.first->setEditText(QString());
    }
    Memo1->clear();
    for (const auto& [box, field] : lacking)
        records::refillValueList(*listQuery_, box, state_.BaseFile, schema::sqlName(field));
    name1->setFocus();
    return true;
}

void TAdd::remember(const SettingsBatch& values)
{
    // A failed write ends here instead of reaching addDisc, so the disc is still added. addDisc
    // calls this twice for each added disc; without the flag a settings file that cannot be
    // written would bring up two messages per disc.
    SettingsFile settings = state_.settings();
    try {
        settings.write(values);
    } catch (const StoreError& error) {
        if (rememberingReported_)
            return;
        rememberingReported_ = true;
        state_.prompter->showError(
            error.text() +
            QStringLiteral("\rДиски добавляются, но введённые значения и флажки окна не "
                           "запомнены для следующего раза."));
    }
}

} // namespace korvel
