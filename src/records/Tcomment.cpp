// SPDX-License-Identifier: GPL-3.0-or-later
#include "records/Tcomment.h"

#include <QFrame>
#include <QLabel>
#include <QPalette>
#include <QPlainTextEdit>

#include "ui/AppState.h"
#include "ui/MainWindowAccess.h"
#include "ui/PanelButton.h"

namespace korvel {

namespace {
// Shows the comment text supplied by the main window in a read-only box. The same dialog object is
// shown again and again, so showEvent runs FormActivate each time to load the text anew and put
// the focus on the close button.
const QString Caption = QStringLiteral("Комментарий к записи");
}

Tcomment::Tcomment(AppState& state, MainWindowAccess& main)
    : ChromeDialog(Caption, QSize(241, 231), &main.widget()), state_(state), main_(main)
{
    setObjectName(QStringLiteral("Tcomment"));
    addDragSurface(addTitle(Caption, 8));

    Memo1 = new QPlainTextEdit(this);
    Memo1->setAccessibleName(QStringLiteral("Комментарий к записи"));
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Drawn on the dialog's own face.
    QPalette palette = Memo1->palette();
    // Base is the background colour of a text box; the rest of the copied palette, text colour
    // included, stays as it was.
    palette.setColor(QPalette::Base, chrome::faceColor());
    Memo1->setPalette(palette);
    Memo1->setGeometry(8, 28, 225, 164);

    closebtn = addPanel(QStringLiteral("closebtn"), QStringLiteral("Закрыть"), {84, 200});
    closebtn->setFocusPolicy(Qt::StrongFocus);
    connect(closebtn, &PanelButton::clicked, this, &Tcomment::closebtnClick);
    setCancelPanel(closebtn);
    addResetSurface(Memo1);
    // The viewport is a child widget of its own that gets the mouse events over the text, so
    // registering the box alone would not cover it.
    addResetSurface(Memo1->viewport());
}

void Tcomment::showEvent(QShowEvent* event)
{
    ChromeDialog::showEvent(event);
    FormActivate();
}

void Tcomment::FormActivate()
{
    Memo1->setPlainText(main_.commentText());
    closebtn->setFocus();
}

void Tcomment::closebtnClick()
{
    reject();
}

} // namespace korvel
