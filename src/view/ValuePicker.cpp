// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/ValuePicker.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "store/CatalogueSchema.h"
#include "store/Prompter.h"
#include "store/QueryStatement.h"
#include "store/engine/Query.h"
#include "store/engine/ShortDate.h"
#include "store/engine/StoreError.h"
#include "ui/AppState.h"
#include "ui/MainWindowAccess.h"
#include "ui/PanelButton.h"

namespace korvel {

namespace {

using S = QString;

// Built at the first call and kept until the program ends, so the references pickers hold to its
// rows stay valid. Row order is free, because pickerConfig() searches by item.
const std::array<PickerConfig, 6>& pickerTable()
{
    // The array size is fixed at six: a seventh row does not compile, but a dropped one would
    // leave an empty row whose item is 0, which is OwnDiscs.
    static const std::array<PickerConfig, 6> table{{
        {S("Выбор владельца"),
         {177, 88},
         S("Выберите владельца:"),
         schema::sqlName(schema::Field::Own),
         FilterItem::ChooseOwner,
         S("Выберите владельца."),
         S("Отбор по владельцу")},
        {S("Выбор пользователя"),
         {177, 88},
         S("Выберите пользователя:"),
         schema::sqlName(schema::Field::Wher),
         FilterItem::ChooseUser,
         S("Выберите пользователя."),
         S("Отбор по пользователю")},
        {S("Выбор типа дисков"),
         {177, 90},
         S("Выберите тип:"),
         schema::sqlName(schema::Field::Typ),
         FilterItem::ChooseType,
         S("Выберите тип дисков."),
         S("Отбор по типу")},
        {S("Выбор жанра дисков"),
         {177, 90},
         S("Выберите жанр:"),
         schema::sqlName(schema::Field::Gen),
         FilterItem::ChooseGenre,
         S("Выберите жанр дисков."),
         S("Отбор по жанру")},
        {S("Выбор даты"),
         {177, 90},
         S("Выберите дату записи:"),
         schema::sqlName(schema::Field::Dat),
         FilterItem::ChooseRecordDate,
         S("Выберите дату."),
         S("Отбор по дате")},
        {S("Выбор даты"),
         {177, 90},
         S("Выберите дату возврата:"),
         schema::sqlName(schema::Field::Dat2),
         FilterItem::ChooseReturnDate,
         S("Выберите дату."),
         S("Отбор по дате")},
    }};
    return table;
}

} // namespace

// Returns the table's own row, not a copy; ValuePicker keeps the reference.
const PickerConfig& pickerConfig(FilterItem item)
{
    for (const auto& config : pickerTable()) {
        if (config.item == item)
            return config;
    }
    // Reached for the nine filter items that have no row, such as Games, whose where line needs no
    // value from the user.
    throw std::invalid_argument("not a value filter");
}

// config is kept by reference and must outlive the picker, as the rows of pickerTable() do. The
// widgets made here are children of the dialog, so Qt deletes them with it.
ValuePicker::ValuePicker(const PickerConfig& config, AppState& state, Connection& connection,
                         Apply apply, QWidget* parent)
    : ChromeDialog(config.windowCaption, config.clientSize, parent), config_(config), state_(state),
      Q1(std::make_unique<Query>(connection)), apply_(std::move(apply))
{
    frame()->setObjectName(QStringLiteral("Shape3"));

    Label1 = new QLabel(config.label, this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->move(8, 8);
    Label1->adjustSize();

    name = new QComboBox(this);
    name->setObjectName(QStringLiteral("name"));
    name->setEditable(true);
    // Without this, Enter in the editable box would add the typed text to the list, which is to
    // hold only values read from the column.
    name->setInsertPolicy(QComboBox::NoInsert);
    name->setGeometry(8, 24, 161, 21);
    name->lineEdit()->setMaxLength(100); // no column holds more
    Label1->setBuddy(name);              // no mnemonic: only names the field for screen readers

    okbtn = addPanel(QStringLiteral("okbtn"), QStringLiteral("OK"), {8, 58});
    closebtn = addPanel(QStringLiteral("closebtn"), QStringLiteral("Назад"), {96, 58});
    connect(okbtn, &PanelButton::clicked, this, &ValuePicker::okbtnClick);
    connect(closebtn, &PanelButton::clicked, this, &ValuePicker::closebtnClick);
    // Escape goes back and Enter chooses, as the two panels do.
    setCancelPanel(closebtn);
    setDefaultPanel(okbtn);
}

// main is captured by reference, so it must outlive the picker. The item the callback receives is
// config_.item, the same one the row was looked up by.
ValuePicker::ValuePicker(FilterItem item, AppState& state, MainWindowAccess& main)
    : ValuePicker(
          pickerConfig(item), state, main.connection(),
          [&main](FilterItem chosen, const QString& value) {
              main.applyChosenFilter(chosen, value);
          },
          &main.widget())
{
}

// Defined here because the header only forward-declares Query, and unique_ptr needs the complete
// type to delete it.
ValuePicker::~ValuePicker() = default;

// The window is reused, so the list is read again at each showing. The error is caught here
// because Qt does not support exceptions leaving an event handler; the window still opens and a
// value can be typed.
void ValuePicker::showEvent(QShowEvent* event)
{
    ChromeDialog::showEvent(event);
    try {
        fillList();
    } catch (const StoreError& error) {
        state_.prompter->showError(error);
    }
}

void ValuePicker::fillList()
{
    // The statement is set anew each time, so it follows the current BaseFile.
    setStatement(*Q1, {S("select distinct ") + config_.column + S(" from ") + state_.BaseFile});
    name->clear(); // also empties the edit field: every showing starts with no choice
    name->clearEditText();
    // Opened after the clearing, so a failure here leaves an empty list, not the values of the
    // last showing.
    Q1->open();
    for (Q1->first(); !Q1->eof(); Q1->next())
        name->addItem(Q1->field(config_.column));
    // Adding the first item to an empty combo box selects it; this takes that selection back.
    name->setCurrentIndex(-1);
    name->clearEditText();
}

// Checks the text, applies it, then closes. The value may be typed freely and need not be in the
// list.
void ValuePicker::okbtnClick()
{
    okbtn->rest();
    const QString text = name->currentText();
    if (text.isEmpty()) {
        state_.prompter->message(config_.messageTitle, config_.emptyMessage, MessageIcon::Warning,
                                 MessageButtons::Ok);
        return;
    }
    // A date picker takes only a date the view query can compare with; the
    // previous view stays as it was.
    if (filterInfo(config_.item).value == FilterValue::ChosenDate && !ShortDate::parse(text)) {
        // The two-argument arg() replaces both places in one pass, so a "%2" inside the typed text
        // stays as typed.
        state_.prompter->message(
            config_.messageTitle,
            S("\"%1\" не является датой.\rВведите дату в формате %2 или выберите её из списка.")
                .arg(text, ShortDate::readerPattern()),
            MessageIcon::Warning, MessageButtons::Ok);
        return;
    }
    try {
        apply_(config_.item, text);
    } catch (const StoreError& error) {
        state_.prompter->showError(error);
        return;
    }
    // Reached only once apply_ has returned without a StoreError.
    accept();
}

// Leaves without calling apply_, so the selection is not touched.
void ValuePicker::closebtnClick()
{
    closebtn->rest();
    reject();
}

} // namespace korvel
