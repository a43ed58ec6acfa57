// SPDX-License-Identifier: GPL-3.0-or-later
#include "info/Tabout.h"

#include <QLabel>
#include <QUrl>

#include "info/AboutPictures.h"
#include "store/BuildSettings.h"
#include "store/SettingsKeys.h"
#include "store/UrlOpener.h"
#include "ui/AppState.h"
#include "ui/MainWindowAccess.h"
#include "ui/PanelButton.h"
#include "ui/PictureButton.h"
#include "ui/ScrollingCredits.h"

namespace korvel {

namespace {
// Lays out the about box once and runs its scrolling credits while the box is on screen. Each
// showing goes through showEvent to FormActivate, which fills in the last-run text and starts the
// credits; hideEvent stops them. Because the dialog object is reused, text that can change between
// showings belongs in FormActivate, not in the constructor. The three pictures pass their work on
// to main_ or to the URL opener in state_.
const QString Caption = QStringLiteral("О программе");
constexpr int ClientWidth = 304;
constexpr int LabelWidth = 289;

// Centres the label itself as well as its text: (304 - 289) / 2 is 7 in integer division, which
// leaves 7 pixels on the left and 8 on the right. The label belongs to parent, which deletes it.
QLabel* centredLabel(const QString& text, int y, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setGeometry((ClientWidth - LabelWidth) / 2, y, LabelWidth, 14);
    return label;
}
} // namespace

QStringList Tabout::creditLines()
{
    const QString blank = QStringLiteral(" ");
    return {
        QStringLiteral("&bKorvel"),
        QStringLiteral("&b(Каталог компакт дисков)"),
        // The program's own version and the day it was built.
        QStringLiteral("Версия ") + build::version(),
        QStringLiteral(KORVEL_BUILD_DATE),
        QString(),
        blank,
        blank,
        blank,
        blank,
        blank,
        QString(),
        blank,
        blank,
        blank,
        QString(),
        QString(),
        QString(),
        QString(),
        QString(),
        QStringLiteral("&b") + build::supportMail(),
        QStringLiteral("&bWeb: ") + build::siteAddress(),
    };
}

QString Tabout::messengerHint()
{
    const QUrl page(build::messengerPage());
    // fileName() is what follows the last slash of the path, so an address ending in /12345 gives
    // "ICQ# 12345". A path ending in a slash gives an empty name, and the whole address is shown
    // instead.
    const QString number = page.fileName();
    return QStringLiteral("ICQ# ") + (number.isEmpty() ? page.toString() : number);
}

Tabout::Tabout(AppState& state, MainWindowAccess& main)
    : ChromeDialog(Caption, QSize(ClientWidth, 409), &main.widget()), state_(state), main_(main)
{
    setObjectName(QStringLiteral("Tabout"));
    addTitle(Caption, 8);
    setFrameDrags(false);

    Credits1 = new ScrollingCredits(this);
    Credits1->setObjectName(QStringLiteral("Credits1"));
    Credits1->setGeometry((ClientWidth - 291) / 2, 28, 291, 213);
    Credits1->setLines(creditLines());
    connect(Credits1, &ScrollingCredits::clicked, this, &Tabout::Credits1Click);

    Label1 = centredLabel(QStringLiteral("Последний раз программа запускалась:"), 252, this);
    Label1->setObjectName(QStringLiteral("Label1"));
    // Created empty; FormActivate fills it at each showing.
    last_use = centredLabel(QString(), 270, this);
    last_use->setObjectName(QStringLiteral("last_use"));

    Image3 = new PictureButton(aboutpictures::updatePicture(),
                               QStringLiteral("Проверить обновления программы"), this);
    Image1 = new PictureButton(aboutpictures::messengerPicture(), messengerHint(), this);
    Image2 = new PictureButton(aboutpictures::mailPicture(),
                               QStringLiteral("Написать письмо автору"), this);
    Image3->setObjectName(QStringLiteral("Image3"));
    Image1->setObjectName(QStringLiteral("Image1"));
    Image2->setObjectName(QStringLiteral("Image2"));
    // The hint is the messenger's number; a reader says what the picture does.
    Image1->setAccessibleName(QStringLiteral("Написать автору в ICQ"));
    // One row with a step of 48 pixels: update, messenger, mail. The order on screen is not the
    // order of the numbers in the names.
    Image3->move(88, 298);
    Image1->move(136, 298);
    Image2->move(184, 298);
    connect(Image3, &PictureButton::clicked, this, &Tabout::Image3Click);
    connect(Image1, &PictureButton::clicked, this, &Tabout::Image1Click);
    connect(Image2, &PictureButton::clicked, this, &Tabout::Image2Click);

    closebtn = addPanel(QStringLiteral("closebtn"), QStringLiteral("OK"), {115, 372});
    closebtn->setFocusPolicy(Qt::StrongFocus);
    connect(closebtn, &PanelButton::clicked, this, &Tabout::closebtnClick);
    setCancelPanel(closebtn);
}

void Tabout::showEvent(QShowEvent* event)
{
    // The window system can also send this event when it restores a minimised window, so credits
    // paused by a click start scrolling again then.
    ChromeDialog::showEvent(event);
    FormActivate();
}

void Tabout::hideEvent(QHideEvent* event)
{
    // However the box goes away, the credits do not go on scrolling behind it.
    Credits1->setAnimate(false);
    ChromeDialog::hideEvent(event);
}

void Tabout::FormActivate()
{
    last_use->setText(state_.settings().read(settings::LastUse));
    Credits1->setAnimate(true);
    closebtn->setFocus();
}

void Tabout::Credits1Click()
{
    // The pause lasts until the next click or the next FormActivate, which turns scrolling on
    // whatever its state was.
    Credits1->setAnimate(!Credits1->animate());
}

void Tabout::Image3Click()
{
    main_.checkForUpdates();
}

void Tabout::Image1Click()
{
    state_.urls->open(QUrl(build::messengerPage()));
}

void Tabout::Image2Click()
{
    // The address is joined in as it stands, without escaping, so the build setting has to hold a
    // plain mail address; the subject follows as the query part.
    state_.urls->open(
        QUrl(QStringLiteral("mailto:") + build::supportMail() + QStringLiteral("?subject=KORVEL")));
}

void Tabout::closebtnClick()
{
    // Covers only this way out; hideEvent covers the others and passes the same false again once
    // the dialog hides.
    Credits1->setAnimate(false);
    reject();
}

} // namespace korvel
