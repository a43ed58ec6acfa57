// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace korvel {

class ChromeDialog;
class PanelButton;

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
    QDateEdit* date1 = nullptr;
    QCheckBox* dateCheck = nullptr; // disdate or deldate: ticked, no return date
    QPlainTextEdit* Memo1 = nullptr;

    // The left-column groups, where a pointer move resets the panels and
    // compares owner and user.
    QList<QWidget*> pointerSurfaces() const;
    // The required fields in the order they are checked: user, title, type, owner.
    bool requiredFilled() const;
    // The refusal of an entry with a required field empty, naming those fields.
    QString missingFieldsMessage() const;
    bool ownerIsUser() const;
};

// Builds the fields on dialog; the comment group is commentHeight high.
DiscForm buildDiscForm(ChromeDialog* dialog, const DiscFormCaptions& captions, int commentHeight);

// The text fields take what the table's columns hold.
inline constexpr int MaxTextLength = 100;
QComboBox* makeValueBox(QWidget* parent, const char* objectName);
QDateEdit* makeDatePicker(QWidget* parent);

// Keyboard colour moves of a dialog with hidden default and cancel buttons:
// on key release in the default button the confirming panel lights, in the
// cancel button it goes out and the going-back panel lights, in the title
// edit the going-back panel goes out. So the lit panel follows Tab.
class KeyboardColourMoves : public QObject
{
public:
    KeyboardColourMoves(QPushButton* defaultButton, QPushButton* cancelButton, QWidget* titleEdit,
                        PanelButton* confirming, PanelButton* goingBack);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPushButton* defaultButton_;
    QPushButton* cancelButton_;
    QWidget* titleEdit_;
    PanelButton* confirming_;
    PanelButton* goingBack_;
};

} // namespace korvel
