// SPDX-License-Identifier: GPL-3.0-or-later
#include "records/DiscForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "store/engine/ShortDate.h"
#include "ui/ChromeDialog.h"
#include "ui/PanelButton.h"

namespace korvel {

namespace {

constexpr int LeftX = 8;
constexpr int RightX = 256;
constexpr int ColumnWidth = 241;
constexpr int Top = 28;
constexpr int GroupHeight = 52;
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
    field->setGeometry(8, y, ColumnWidth - 16, height);
}

} // namespace

QComboBox* makeValueBox(QWidget* parent, const char* objectName)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(objectName));
    box->setEditable(true);
    // The list holds the table's values only; Enter must not add to it.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->lineEdit()->setMaxLength(MaxTextLength);
    return box;
}

QDateEdit* makeDatePicker(QWidget* parent)
{
    auto* picker = new QDateEdit(parent);
    picker->setObjectName(QStringLiteral("date1"));
    picker->setCalendarPopup(true);
    picker->setDisplayFormat(ShortDate::format());
    return picker;
}

DiscForm buildDiscForm(ChromeDialog* dialog, const DiscFormCaptions& captions, int commentHeight)
{
    DiscForm form;
    int y = Top;
    form.diskname = makeGroup(dialog, "diskname", captions.title, y, GroupHeight);
    form.name1 = new QLineEdit(form.diskname);
    form.name1->setObjectName(QStringLiteral("name1"));
    form.name1->setMaxLength(MaxTextLength);
    placeInGroup(form.name1);

    struct Box
    {
        QGroupBox*& group;
        QComboBox*& box;
        const char* groupName;
        const char* boxName;
        const QString& caption;
    };
    const Box boxes[] = {
        {form.disktyp, form.type1, "disktyp", "type1", captions.type},
        {form.diskgen, form.gen1, captions.genreGroupName, "gen1", captions.genre},
        {form.diskowner, form.own, "diskowner", "own", captions.owner},
        {form.diskuser, form.whr, "diskuser", "whr", captions.user},
    };
    for (const Box& b : boxes) {
        y += GroupStep;
        b.group = makeGroup(dialog, b.groupName, b.caption, y, GroupHeight);
        b.box = makeValueBox(b.group, b.boxName);
        placeInGroup(b.box);
    }

    y += GroupStep;
    form.dateback = makeGroup(dialog, "dateback", captions.returnDate, y, DateGroupHeight);
    form.date1 = makeDatePicker(form.dateback);
    placeInGroup(form.date1);
    form.dateCheck = new QCheckBox(captions.dateCheck, form.dateback);
    form.dateCheck->setObjectName(QLatin1String(captions.dateCheckName));
    placeInGroup(form.dateCheck, 46, 17);
    // Ticked from code or by the user, the picker follows the box.
    QObject::connect(form.dateCheck, &QCheckBox::toggled, form.date1,
                     [picker = form.date1](bool ticked) { picker->setEnabled(!ticked); });

    form.diskcomment =
        makeGroup(dialog, "diskcomment", captions.comment, Top, commentHeight, RightX);
    form.Memo1 = new QPlainTextEdit(form.diskcomment);
    form.Memo1->setObjectName(QStringLiteral("Memo1"));
    form.Memo1->setTabChangesFocus(true);
    form.Memo1->setGeometry(8, 20, ColumnWidth - 16, commentHeight - 28);
    return form;
}

QList<QWidget*> DiscForm::pointerSurfaces() const
{
    return {diskname, disktyp, diskgen, diskowner, diskuser, dateback, name1};
}

bool DiscForm::requiredFilled() const
{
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
    return QStringLiteral("Введено слишком мало параметров.\rНе заполнено: ") +
           missing.join(QStringLiteral(", ")) + QLatin1Char('.');
}

bool DiscForm::ownerIsUser() const
{
    return own->currentText() == whr->currentText();
}

KeyboardColourMoves::KeyboardColourMoves(QPushButton* defaultButton, QPushButton* cancelButton,
                                         QWidget* titleEdit, PanelButton* confirming,
                                         PanelButton* goingBack)
    : QObject(defaultButton), defaultButton_(defaultButton), cancelButton_(cancelButton),
      titleEdit_(titleEdit), confirming_(confirming), goingBack_(goingBack)
{
    defaultButton_->installEventFilter(this);
    cancelButton_->installEventFilter(this);
    titleEdit_->installEventFilter(this);
}

bool KeyboardColourMoves::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyRelease) {
        if (watched == defaultButton_) {
            confirming_->setLit(true);
        } else if (watched == cancelButton_) {
            confirming_->rest();
            goingBack_->setLit(true);
        } else if (watched == titleEdit_) {
            goingBack_->rest();
        }
    }
    return false;
}

} // namespace korvel
