// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QSize>
#include <QString>
#include <memory>

#include "records/DiscForm.h"
#include "ui/ChromeDialog.h"

class QPushButton;

namespace korvel {

struct AppState;
class MainWindowAccess;
class PanelButton;
class Query;

// What tells the add dialog and the edit dialog apart on screen.
struct DiscFormDialogLook
{
    QString caption; // the title, and the caption of the dialog's messages
    const char* objectName;
    QSize size;
    DiscFormCaptions fields;
    QString confirmCaption;     // «Добавить», «Применить»
    QString backCaption;        // «Назад», «Отмена»
    const char* confirmKeyName; // the hidden keyboard buttons of the two panels
    const char* backKeyName;
};

// A dialog around the disc form: the title, the confirming and going-back
// panels with their hidden keyboard buttons, the Tab order, the pointer's
// owner-equals-user rule, the centring on the screen and the two queries of
// its value lists and its write. Each opening centres it and runs FormActivate.
class DiscFormDialog : public ChromeDialog, public DiscForm
{
    Q_OBJECT

public:
    ~DiscFormDialog() override;

    virtual void FormActivate() = 0; // fills the dialog; runs at every opening
    void closebtnClick();
    void FormMouseMove(); // owner equal to user: no return date
    void setVisible(bool visible) override;

    PanelButton *addbtn, *closebtn;

protected:
    DiscFormDialog(AppState& state, MainWindowAccess& main, const DiscFormDialogLook& look);

    void showEvent(QShowEvent* event) override;

    // The Tab order: the left column, then extra (the dialog's own controls
    // below the form), then the comment and the two keyboard buttons.
    void orderTabs(const QList<QWidget*>& extra);
    // Refills every value list from the table, keeping what the boxes show.
    void refreshValueLists();
    // False, having said which fields are empty, when a required one is.
    bool requiredFieldsGiven();
    void sayTitleTaken();

    QPushButton* confirmKey;
    QPushButton* backKey;
    const QString caption_;
    AppState& state_;
    MainWindowAccess& main_;
    std::unique_ptr<Query> listQuery_;
    std::unique_ptr<Query> writeQuery_;
};

} // namespace korvel
