// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateEdit>
#include <QList>
#include <QString>

#include "store/CatalogueSchema.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

namespace korvel {

class ChromeDialog;

// A date picker that can show no date: beside a ticked "no return date" box
// it reads empty, as the disc will be stored, and keeps its date for when the
// box is unticked.
class DatePicker : public QDateEdit
{
public:
    explicit DatePicker(QWidget* parent);
    void showEmpty(bool empty);

protected:
    QString textFromDateTime(const QDateTime& dateTime) const override;

private:
    bool empty_ = false;
};

// The fields that the add and the edit dialogs share, laid out the same way:
// the left column title, type, genre, owner, user and return date, the comment
// to the right. Each dialog gives its own captions and names.
struct DiscFormCaptions
{
    QString title;
    QString type;
    QString genre;
    const char* genreGroupName; // "diskgen" in the add dialog, "GroupBox1" in the edit dialog
    QString owner;
    QString user;
    QString returnDate;
    QString dateCheck;
    const char* dateCheckName;
    QString comment;
};

struct DiscForm
{
    QGroupBox* diskname = nullptr;
    QGroupBox* disktyp = nullptr;
    QGroupBox* diskgen = nullptr;
    QGroupBox* diskowner = nullptr;
    QGroupBox* diskuser = nullptr;
    QGroupBox* dateback = nullptr;
    QGroupBox* diskcomment = nullptr;

    QLineEdit* name1 = nullptr;
    QComboBox* type1 = nullptr;
    QComboBox* gen1 = nullptr;
    QComboBox* own = nullptr;
    QComboBox* whr = nullptr;
    DatePicker* date1 = nullptr;
    QCheckBox* dateCheck = nullptr; // disdate or deldate: ticked, no return date
    QPlainTextEdit* Memo1 = nullptr;

    // Builds the fields on dialog; the comment group is commentHeight high.
    void build(ChromeDialog* dialog, const DiscFormCaptions& captions, int commentHeight);

    // The control that shows a table column, or nullptr for one the form does
    // not show (the record date is always today).
    QWidget* editor(schema::Field field) const;
    // The columns offered from a value list: the editable combo boxes.
    QList<std::pair<QComboBox*, schema::Field>> valueBoxes() const;

    // The left-column groups, where a pointer move resets the panels and
    // compares owner and user.
    QList<QWidget*> pointerSurfaces() const;
    // The required fields in the order they are checked: user, title, type, owner.
    bool requiredFilled() const;
    // The refusal of an entry with a required field empty, naming those fields.
    QString missingFieldsMessage() const;
    bool ownerIsUser() const;
    // The picker follows the box: off and empty while no return date is to be stored.
    void followDateCheck();
    // Every text field shows the start of what it holds, however long.
    void showStarts();
};

// The text fields take what the table's columns hold.
inline constexpr int MaxTextLength = 100;
QComboBox* makeValueBox(QWidget* parent, const char* objectName);
DatePicker* makeDatePicker(QWidget* parent);

} // namespace korvel
