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
#include "store/engine/StoreError.h"
#include "ui/AppState.h"
#include "ui/MainWindowAccess.h"
#include "ui/PanelButton.h"

namespace korvel {

namespace {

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
    : ChromeDialog(Caption, QSize(505, 521), &main.widget()), state_(state), main_(main),
      listQuery_(std::make_unique<Query>(main.connection())),
      writeQuery_(std::make_unique<Query>(main.connection()))
{
    setObjectName(QStringLiteral("TAdd"));
    addDragSurface(addTitle(Caption, 8));

    form_ = buildDiscForm(this, addCaptions(), 372);
    diskname = form_.diskname;
    disktyp = form_.disktyp;
    diskgen = form_.diskgen;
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
    disdate = form_.dateCheck;
    Memo1 = form_.Memo1;

    Config = new QGroupBox(QStringLiteral("Конфигурация"), this);
    Config->setObjectName(QStringLiteral("Config"));
    Config->setGeometry(8, 408, 489, 70);
    clean = new QCheckBox(QStringLiteral("Очищать форму при добавлении"), Config);
    clean->setObjectName(QStringLiteral("clean"));
    clean->setGeometry(8, 20, 473, 17);
    names = new QCheckBox(QStringLiteral("Помнить тип содержимого и имена"), Config);
    names->setObjectName(QStringLiteral("names"));
    names->setGeometry(8, 44, 473, 17);

    addbtn = addPanel(QStringLiteral("addbtn"), QStringLiteral("Добавить"), {340, 490});
    closebtn = addPanel(QStringLiteral("closebtn"), QStringLiteral("Назад"), {424, 490});
    addbutton = addKeyboardButton(addbtn, QStringLiteral("addbutton"), true);
    backbutton = addKeyboardButton(closebtn, QStringLiteral("backbutton"), false);
    connect(addbtn, &PanelButton::clicked, this, &TAdd::addbtnClick);
    connect(closebtn, &PanelButton::clicked, this, &TAdd::closebtnClick);
    new KeyboardColourMoves(addbutton, backbutton, name1, addbtn, closebtn);

    for (QWidget* surface : form_.pointerSurfaces())
        addResetSurface(surface, {}, [this] { FormMouseMove(); });
    setFrameReset({}, [this] { FormMouseMove(); });

    const QList<QWidget*> tabOrder{name1,   type1, gen1,  own,   whr,       date1,
                                   disdate, clean, names, Memo1, addbutton, backbutton};
    for (qsizetype i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);
}

TAdd::~TAdd() = default;

void TAdd::showEvent(QShowEvent* event)
{
    if (const QScreen* screen = main_.widget().screen())
        move(screen->availableGeometry().center() - rect().center());
    ChromeDialog::showEvent(event);
    FormActivate();
}

void TAdd::FormActivate()
{
    rememberingReported_ = false;
    names->setToolTip(QStringLiteral("Автоматически вводить текущие тип и жанр содержимого,\n"
                                     "имя пользователя и имя владельца при последующем\n"
                                     "открытии окна добавления дисков"));
    try {
        const SettingsFile settings = state_.settings();
        const bool cleanForm = settings.read(settings::CleanForm);
        const bool disableDate = settings.read(settings::DisableDate);
        const bool remember = settings.read(settings::RememberFields);
        QString lastType, lastGenre, lastOwner, lastUser;
        if (remember) {
            lastType = settings.read(settings::LastType);
            lastGenre = settings.read(settings::LastGenre);
            lastOwner = settings.read(settings::LastOwner);
            lastUser = settings.read(settings::LastUser);
        }
        names->setChecked(remember);
        clean->setChecked(cleanForm);
        disdate->setChecked(disableDate);
        disdateClick();

        date1->setDate(state_.clock->today());
        name1->clear();
        type1->setEditText(lastType);
        gen1->setEditText(lastGenre);
        own->setEditText(lastOwner);
        whr->setEditText(lastUser);
        refreshValueLists();
    } catch (const StoreError& error) {
        state_.prompter->showError(error);
    }
    name1->setFocus();
}

std::array<records::ValueList, 4> TAdd::valueLists() const
{
    return {{{type1, schema::Field::Typ},
             {gen1, schema::Field::Gen},
             {own, schema::Field::Own},
             {whr, schema::Field::Wher}}};
}

void TAdd::refreshValueLists()
{
    for (const records::ValueList& list : valueLists())
        records::refillValueList(*listQuery_, list.box, state_.BaseFile,
                                 schema::sqlName(list.field));
}

void TAdd::disdateClick()
{
    date1->setEnabled(!disdate->isChecked());
}

void TAdd::FormMouseMove()
{
    if (form_.ownerIsUser())
        disdate->setChecked(true);
}

void TAdd::addbtnClick()
{
    try {
        addDisc();
    } catch (const StoreError& error) {
        // The fields keep what the user typed; the dialog stays open.
        state_.prompter->showError(error);
    }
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

    if (!form_.requiredFilled()) {
        state_.prompter->message(Caption, form_.missingFieldsMessage(), MessageIcon::Warning,
                                 MessageButtons::Ok);
        return false;
    }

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
    if (records::addUnlessTitleExists(*writeQuery_, table, disc) ==
        records::AddOutcome::TitleExists) {
        state_.prompter->message(Caption, QStringLiteral("Диск с таким названием уже существует!"),
                                 MessageIcon::Warning, MessageButtons::Ok);
        return false;
    }
    state_.undo->push(undo::added(*writeQuery_, table, disc.title));
    main_.catalogueView().refresh();

    date1->setDate(today);
    name1->clear();
    SettingsBatch boxes;
    boxes.write(settings::DisableDate, disdate->isChecked());
    boxes.write(settings::RememberFields, names->isChecked());
    boxes.write(settings::CleanForm, clean->isChecked());
    remember(boxes);
    if (clean->isChecked()) {
        type1->setEditText(QString());
        gen1->setEditText(QString());
        own->setEditText(QString());
        whr->setEditText(QString());
    }
    Memo1->clear();
    // A list learns of a value only when the new disc brought one it lacks:
    // the other lists already hold what the table holds.
    const QString added[] = {disc.type, disc.genre, disc.owner, disc.user};
    const auto lists = valueLists();
    for (std::size_t i = 0; i < lists.size(); ++i) {
        if (!records::listHolds(lists[i].box, added[i]))
            records::refillValueList(*listQuery_, lists[i].box, state_.BaseFile,
                                     schema::sqlName(lists[i].field));
    }
    name1->setFocus();
    return true;
}

void TAdd::remember(const SettingsBatch& values)
{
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

void TAdd::closebtnClick()
{
    listQuery_->close();
    writeQuery_->close();
    reject();
}

} // namespace korvel
