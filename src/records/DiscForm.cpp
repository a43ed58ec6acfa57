// SPDX-License-Identifier: GPL-3.0-or-later
#include "records/DiscForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "store/engine/ShortDate.h"
#include "ui/ChromeDialog.h"

namespace korvel {

namespace {

// Creates the disc entry controls on a dialog and answers questions about what they hold. build
// fills the member pointers and must run before any other method of the form, since those use the
// pointers unchecked. editor ties schema columns to controls, and both valueBoxes and showStarts
// find their controls by walking the columns through it. The tick box drives the date picker by
// way of followDateCheck, while the required-field checks read the controls directly.
constexpr int LeftX = 8;
constexpr int RightX = 256;
constexpr int ColumnWidth = 241;
constexpr int Top = 28;
constexpr int GroupHeight = 52;
// A step of 60 leaves 8 pixels between groups 52 high. From Top the title group is at 28, the four
// box groups at 88, 148, 208 and 268, and the date group at 328, ending at 400.
constexpr int GroupStep = 60;
constexpr int DateGroupHeight = 72;

QGroupBox* makeGroup(QWidget* parent, const char* objectName, const QString& caption, int y,
                     int height, int x = LeftX)
{
    auto* group = new QGroupBox(caption, parent);
    group->setObjectName(QLatin1String(objectName));
    group->setGeometry(x, y, ColumnWidth, height);
    return group;
}

// A field inside a group, below its caption.
void placeInGroup(QWidget* field, int y = 20, int height = 21)
{
    // Subtracting 16 leaves a margin of 8 pixels on either side: a field is 225 wide in a group of
    // 241.
    field->setGeometry(8, y, ColumnWidth - 16, height);
}

} // namespace

QComboBox* makeValueBox(QWidget* parent, const char* objectName)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(objectName));
    // This has to come before the length limit below, because a combo box has no line edit until
    // it is editable.
    box->setEditable(true);
    // The list holds the table's values only; Enter must not add to it.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->lineEdit()->setMaxLength(MaxTextLength);
    return box;
}

DatePicker::DatePicker(QWidget* parent) : QDateEdit(parent) {}

void DatePicker::showEmpty(bool empty)
{
    if (empty_ == empty)
        return;
    // The flag must change before setDate, since textFromDateTime reads it when the text is
    // rebuilt.
    empty_ = empty;
    setDate(date()); // shows the text anew
}

QString DatePicker::textFromDateTime(const QDateTime& dateTime) const
{
    // Only the text goes blank. date() still returns the kept date, so whether there is a return
    // date must be read from the tick box, not from the picker.
    return empty_ ? QString() : QDateEdit::textFromDateTime(dateTime);
}

DatePicker* makeDatePicker(QWidget* parent)
{
    auto* picker = new DatePicker(parent);
    picker->setObjectName(QStringLiteral("date1"));
    picker->setCalendarPopup(true);
    picker->setDisplayFormat(ShortDate::format());
    return picker;
}

// The tick box connection captures this form, so the form must stay at its address for as long as
// the controls can send signals.
void DiscForm::build(ChromeDialog* dialog, const DiscFormCaptions& captions, int commentHeight)
{
    int y = Top;
    diskname = makeGroup(dialog, "diskname", captions.title, y, GroupHeight);
    name1 = new QLineEdit(diskname);
    name1->setObjectName(QStringLiteral("name1"));
    name1->setMaxLength(MaxTextLength);
    placeInGroup(name1);

    // The references make each row stand for two of the form's own pointers, so the loop below
    // sets the members themselves. The order of the rows is the order on screen, from top to
    // bottom.
    struct Box
    {
        QGroupBox*& group;
        QComboBox*& box;
        const char* groupName;
        const char* boxName;
        const QString& caption;
    };
    const Box boxes[] = {
        {disktyp, type1, "disktyp", "type1", captions.type},
        {diskgen, gen1, captions.genreGroupName, "gen1", captions.genre},
        {diskowner, own, "diskowner", "own", captions.owner},
        {diskuser, whr, "diskuser", "whr", captions.user},
    };
    for (const Box& b : boxes) {
        y += GroupStep;
        b.group = makeGroup(dialog, b.groupName, b.caption, y, GroupHeight);
        b.box = makeValueBox(b.group, b.boxName);
        placeInGroup(b.box);
    }

    y += GroupStep;
    dateback = makeGroup(dialog, "dateback", captions.returnDate, y, DateGroupHeight);
    date1 = makeDatePicker(dateback);
    placeInGroup(date1);
    // The date group is taller than the others because it holds two controls: the picker ends at
    // 41 and the box runs from 46 to 63.
    dateCheck = new QCheckBox(captions.dateCheck, dateback);
    dateCheck->setObjectName(QLatin1String(captions.dateCheckName));
    placeInGroup(dateCheck, 46, 17);
    // Ticked from code or by the user, the picker follows the box.
    QObject::connect(dateCheck, &QCheckBox::toggled, date1, [this] { followDateCheck(); });

    diskcomment = makeGroup(dialog, "diskcomment", captions.comment, Top, commentHeight, RightX);
    Memo1 = new QPlainTextEdit(diskcomment);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setTabChangesFocus(true);
    // The 28 pixels taken off are 20 above for the caption and 8 below: a group of 372 gets a memo
    // of 344.
    Memo1->setGeometry(8, 20, ColumnWidth - 16, commentHeight - 28);
}

QWidget* DiscForm::editor(schema::Field field) const
{
    // No default: a column added to the schema stops the build here until
    // the form shows it or says why not.
    switch (field) {
    case schema::Field::Nam:
        return name1;
    case schema::Field::Typ:
        return type1;
    case schema::Field::Gen:
        return gen1;
    case schema::Field::Own:
        return own;
    case schema::Field::Wher:
        return whr;
    case schema::Field::Dat:
        return nullptr; // stored as today by every add and edit
    case schema::Field::Dat2:
        return date1;
    case schema::Field::Comm:
        return Memo1;
    }
    // Reached only by a value outside the enumeration, as every named column returns above.
    return nullptr;
}

QList<std::pair<QComboBox*, schema::Field>> DiscForm::valueBoxes() const
{
    QList<std::pair<QComboBox*, schema::Field>> boxes;
    for (int i = 0; i < schema::TableColumnCount; ++i) {
        const auto field = static_cast<schema::Field>(i);
        // The cast gives null for the line edit, the picker and the memo, and also for the null of
        // a column without a control, so just the combo boxes pass, in schema order.
        if (auto* box = qobject_cast<QComboBox*>(editor(field)))
            boxes.append({box, field});
    }
    return boxes;
}

QList<QWidget*> DiscForm::pointerSurfaces() const
{
    return {diskname, disktyp, diskgen, diskowner, diskuser, dateback, name1};
}

bool DiscForm::requiredFilled() const
{
    // Genre, return date and comment may stay empty. missingFieldsMessage tests the same four
    // fields, so a change to one list needs the same change in the other, or an entry is refused
    // with no field named.
    return !whr->currentText().isEmpty() && !name1->text().isEmpty() &&
           !type1->currentText().isEmpty() && !own->currentText().isEmpty();
}

QString DiscForm::missingFieldsMessage() const
{
    // In the order the fields are checked, named as the user knows them.
    const std::pair<bool, const char*> fields[] = {
        {whr->currentText().isEmpty(), "у кого диск"},
        {name1->text().isEmpty(), "название"},
        {type1->currentText().isEmpty(), "тип"},
        {own->currentText().isEmpty(), "владелец"},
    };
    QStringList missing;
    for (const auto& [empty, name] : fields)
        if (empty)
            missing << QString::fromUtf8(name);
    // With the title and the owner empty, for example, the second line ends in "название,
    // владелец."
    return QStringLiteral("Введено слишком мало параметров.\rНе заполнено: ") +
           missing.join(QStringLiteral(", ")) + QLatin1Char('.');
}

bool DiscForm::ownerIsUser() const
{
    // The comparison is exact, including case, and two empty boxes count as equal.
    return own->currentText() == whr->currentText();
}

// Runs on the box's toggled signal, which Qt sends only when the state changes: setting the box to
// the state it already has does not bring the call here.
void DiscForm::followDateCheck()
{
    const bool noDate = dateCheck->isChecked();
    date1->setEnabled(!noDate);
    date1->showEmpty(noDate);
}

void DiscForm::showStarts()
{
    // A line edit filled from code keeps its cursor at the end and so shows
    // the end of a long name.
    for (int i = 0; i < schema::TableColumnCount; ++i) {
        // The memo, the picker and the column without a control fail both casts and are left
        // alone.
        QWidget* field = editor(static_cast<schema::Field>(i));
        if (auto* box = qobject_cast<QComboBox*>(field))
            box->lineEdit()->setCursorPosition(0);
        else if (auto* line = qobject_cast<QLineEdit*>(field))
            line->setCursorPosition(0);
    }
}

} // namespace korvel
