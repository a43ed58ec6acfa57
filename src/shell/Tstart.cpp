// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/Tstart.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>

#include "shell/Tmain.h"
#include "store/Prompter.h"
#include "store/SettingsKeys.h"
#include "store/engine/StoreError.h"
#include "ui/AppState.h"
#include "ui/PanelButton.h"
#include "ui/ProgramEnd.h"

namespace korvel {

namespace {

// The design font may be wider here than where the dialog was drawn; shrink the
// font until the line fits, since the dialog's size is fixed.
void fitWidth(QLabel* label, const QString& line)
{
    QFont font = label->font();
    if (font.pixelSize() <= 0)
        font.setPixelSize(11);
    while (QFontMetrics(font).horizontalAdvance(line) > label->width() - 2 && font.pixelSize() > 7)
        font.setPixelSize(font.pixelSize() - 1);
    label->setFont(font);
}

} // namespace

Tstart::Tstart(AppState& state, Tmain& main)
    : ChromeDialog(QStringLiteral("Авторизация"), QSize(257, 173), &main), state_(state)
{
    setObjectName(QStringLiteral("start"));

    const QStringList lines = {
        QStringLiteral("Введите ваше имя или псевдоним, который вы"),
        QStringLiteral("будете использовать в этой программе."),
        QStringLiteral("Это необходимо для вашей идентификации"),
        QStringLiteral("как пользователя программы."),
    };
    for (int i = 0; i < lines.size(); ++i) {
        auto* label = new QLabel(lines[i], this);
        label->setObjectName(QStringLiteral("Label%1").arg(i + 1));
        label->setGeometry(2, 12 + i * 18, 253, 18);
        label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        fitWidth(label, lines[i]);
    }

    Memo1 = new QLabel(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setText(QStringLiteral("Ваше имя необходимо \n"
                                  "программе для идентификации \"своих\" \n"
                                  "дисков.\n"
                                  "Далее при добавлении СВОИХ дисков в поле \n"
                                  "\"владелец\" вы должны будете указывать имя \n"
                                  "введенное в этой форме."));
    Memo1->setAlignment(Qt::AlignCenter);
    Memo1->setAutoFillBackground(true);
    Memo1->setGeometry(2, 2, 253, 102);
    for (const QString& line : Memo1->text().split(QLatin1Char('\n')))
        fitWidth(Memo1, line);
    Memo1->hide();

    Edit1 = new QLineEdit(this);
    Edit1->setAccessibleName(QStringLiteral("Ваше имя или псевдоним"));
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(16, 108, 225, 21);
    Edit1->setMaxLength(100);

    okbtn = addPanel(QStringLiteral("okbtn"), QStringLiteral("OK"), {9, 140});
    hlpbtn = addPanel(QStringLiteral("hlpbtn"), QStringLiteral("?"), {117, 140}, QSize(23, 23));
    closebtn = addPanel(QStringLiteral("closebtn"), QStringLiteral("Выход"), {175, 140});

    // The frame puts OK and Выход to rest; "?" keeps its lit colour while the help shows.
    setFrameReset({okbtn, closebtn}, [this] { hlpbtn->setLit(Memo1->isVisible()); });
    setFrameDrags(false);

    connect(okbtn, &PanelButton::clicked, this, &Tstart::okbtnClick);
    setDefaultPanel(okbtn); // Enter answers, with the same check of the name
    connect(hlpbtn, &PanelButton::clicked, this, &Tstart::hlpbtnClick);
    connect(closebtn, &PanelButton::clicked, this, &Tstart::closebtnClick);
}

void Tstart::okbtnClick()
{
    // Taken as typed: not trimmed, and a name of blanks counts as a name.
    const QString name = Edit1->text();
    if (name.isEmpty()) {
        state_.prompter->message(QStringLiteral("Авторизация"),
                                 QStringLiteral("Вы не указали свое имя."), MessageIcon::Warning,
                                 MessageButtons::Ok);
        return;
    }
    try {
        SettingsFile settings = state_.settings();
        settings.writeText(settings::Owner, name);
    } catch (const StoreError& error) {
        state_.prompter->showError(error);
        return;
    }
    accept();
}

void Tstart::hlpbtnClick()
{
    const bool show = !Memo1->isVisible();
    Memo1->setVisible(show);
    Memo1->raise();
    hlpbtn->setLit(show);
    okbtn->setEnabled(!show);
}

void Tstart::closebtnClick()
{
    // Ends the whole program at once: no exit splash, nothing more written.
    state_.ender->end(0);
    reject();
}

} // namespace korvel
