// SPDX-License-Identifier: GPL-3.0-or-later
#include "records/DiscFormDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>

#include "records/RecordRows.h"
#include "store/Prompter.h"
#include "store/engine/Query.h"
#include "ui/AppState.h"
#include "ui/MainWindowAccess.h"
#include "ui/PanelButton.h"

namespace korvel {

namespace {

constexpr int CommentHeight = 372;
constexpr int ConfirmX = 340;
constexpr int BackX = 424;
constexpr int PanelsFromBottom = 31;

// Keyboard colour moves of a dialog with hidden default and cancel buttons:
// on key release in the default button the confirming panel lights, in the
// cancel button it goes out and the going-back panel lights, in the title
// edit the going-back panel goes out. So the lit panel follows Tab.
class KeyboardColourMoves : public QObject
{
public:
    KeyboardColourMoves(QPushButton* defaultButton, QPushButton* cancelButton, QWidget* titleEdit,
                        PanelButton* confirming, PanelButton* goingBack)
        : QObject(defaultButton), defaultButton_(defaultButton), cancelButton_(cancelButton),
          titleEdit_(titleEdit), confirming_(confirming), goingBack_(goingBack)
    {
        defaultButton_->installEventFilter(this);
        cancelButton_->installEventFilter(this);
        titleEdit_->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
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

private:
    QPushButton* defaultButton_;
    QPushButton* cancelButton_;
    QWidget* titleEdit_;
    PanelButton* confirming_;
    PanelButton* goingBack_;
};

} // namespace

DiscFormDialog::DiscFormDialog(AppState& state, MainWindowAccess& main,
                               const DiscFormDialogLook& look)
    : ChromeDialog(look.caption, look.size, &main.widget()), caption_(look.caption), state_(state),
      main_(main), listQuery_(std::make_unique<Query>(main.connection())),
      writeQuery_(std::make_unique<Query>(main.connection()))
{
    setObjectName(QLatin1String(look.objectName));
    addDragSurface(addTitle(look.caption, 8));
    build(this, look.fields, CommentHeight);

    const int panelsY = look.size.height() - PanelsFromBottom;
    addbtn = addPanel(QStringLiteral("addbtn"), look.confirmCaption, {ConfirmX, panelsY});
    closebtn = addPanel(QStringLiteral("closebtn"), look.backCaption, {BackX, panelsY});
    confirmKey = addKeyboardButton(addbtn, QLatin1String(look.confirmKeyName), true);
    backKey = addKeyboardButton(closebtn, QLatin1String(look.backKeyName), false);
    connect(closebtn, &PanelButton::clicked, this, &DiscFormDialog::closebtnClick);
    new KeyboardColourMoves(confirmKey, backKey, name1, addbtn, closebtn);

    for (QWidget* surface : pointerSurfaces())
        addResetSurface(surface, {}, [this] { FormMouseMove(); });
    setFrameReset({}, [this] { FormMouseMove(); });
    orderTabs({});
}

DiscFormDialog::~DiscFormDialog() = default;

void DiscFormDialog::orderTabs(const QList<QWidget*>& extra)
{
    QList<QWidget*> order{name1, type1, gen1, own, whr, date1, dateCheck};
    order << extra << Memo1 << confirmKey << backKey;
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void DiscFormDialog::showEvent(QShowEvent* event)
{
    if (const QScreen* screen = main_.widget().screen())
        move(screen->availableGeometry().center() - rect().center());
    ChromeDialog::showEvent(event);
    FormActivate();
}

void DiscFormDialog::setVisible(bool visible)
{
    ChromeDialog::setVisible(visible);
    // Showing gives the title the focus as Tab would, which selects it all
    // with the cursor at its end: keep it selected, so typing replaces it,
    // but from the end to the start, so its start is what shows.
    if (visible && name1->hasSelectedText() && name1->selectedText() == name1->text()) {
        const int length = static_cast<int>(name1->text().size()); // at most MaxTextLength
        name1->setSelection(length, -length);
    }
}

void DiscFormDialog::refreshValueLists()
{
    for (const auto& [box, field] : valueBoxes())
        records::refillValueList(*listQuery_, box, state_.BaseFile, schema::sqlName(field));
}

bool DiscFormDialog::requiredFieldsGiven()
{
    if (requiredFilled())
        return true;
    state_.prompter->message(caption_, missingFieldsMessage(), MessageIcon::Warning,
                             MessageButtons::Ok);
    return false;
}

void DiscFormDialog::sayTitleTaken()
{
    state_.prompter->message(caption_, QStringLiteral("Диск с таким названием уже существует!"),
                             MessageIcon::Warning, MessageButtons::Ok);
}

void DiscFormDialog::FormMouseMove()
{
    if (ownerIsUser())
        dateCheck->setChecked(true);
}

void DiscFormDialog::closebtnClick()
{
    listQuery_->close();
    writeQuery_->close();
    reject();
}

} // namespace korvel
