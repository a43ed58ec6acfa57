// SPDX-License-Identifier: GPL-3.0-or-later
#include "prefs/Ttheme_crt.h"

#include <QGroupBox>
#include <QLabel>

#include "prefs/ColorText.h"
#include "prefs/MainWindowLook.h"
#include "store/Prompter.h"
#include "store/engine/StoreError.h"
#include "ui/AppState.h"
#include "ui/MainWindowAccess.h"
#include "ui/PanelButton.h"

namespace korvel {

// Lays out a fixed dialog of three labelled rows, one for each part of the main window that can be
// recoloured. The three row handlers differ only in the Element they pass to changeColour, which
// asks the prompter for a colour, stores it as text and then applies it through MainWindowLook.
// The rows share color1, so a colour confirmed in one row is where the dialog starts for the next,
// whichever row that is.
Ttheme_crt::Ttheme_crt(AppState& state, MainWindowAccess& main)
    : ChromeDialog(QStringLiteral("Создание цветовой схемы"), QSize(265, 200), &main.widget()),
      state_(state), main_(main)
{
    setObjectName(QStringLiteral("Ttheme_crt"));
    setFrameDrags(false);

    GroupBox1 = new QGroupBox(QStringLiteral("Выберите категорию"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(8, 8, 249, 145);

    const QString rows[] = {QStringLiteral("Цвет заголовка таблицы"),
                            QStringLiteral("Цвет фона таблицы"),
                            QStringLiteral("Цвет строки состояния")};
    const char* names[] = {"editbtn", "edit2btn", "edit3btn"};
    PanelButton* buttons[3];
    for (int i = 0; i < 3; ++i) {
        auto* label = new QLabel(rows[i], GroupBox1);
        label->move(12, 32 + i * 40);
        label->adjustSize();
        buttons[i] = new PanelButton(QStringLiteral("Изменить"), GroupBox1);
        buttons[i]->setObjectName(QString::fromLatin1(names[i]));
        buttons[i]->placeAt(164, 28 + i * 40);
        registerPanel(buttons[i]);
        // Three panels read «Изменить»: a reader hears which one this is.
        buttons[i]->setAccessibleName(QStringLiteral("Изменить: ") + rows[i]);
    }
    editbtn = buttons[0];
    edit2btn = buttons[1];
    edit3btn = buttons[2];
    okbtn = addPanel(QStringLiteral("okbtn"), QStringLiteral("OK"), {96, 166});

    connect(editbtn, &PanelButton::clicked, this, &Ttheme_crt::editbtnClick);
    connect(edit2btn, &PanelButton::clicked, this, &Ttheme_crt::edit2btnClick);
    connect(edit3btn, &PanelButton::clicked, this, &Ttheme_crt::edit3btnClick);
    connect(okbtn, &PanelButton::clicked, this, &Ttheme_crt::okbtnClick);
    // The OK panel only closes the dialog: each colour was stored when it was confirmed, so
    // nothing is left to save or undo here.
    setCancelPanel(okbtn);
    addResetSurface(GroupBox1);
}

void Ttheme_crt::editbtnClick()
{
    changeColour(Element::Title);
}

void Ttheme_crt::edit2btnClick()
{
    changeColour(Element::Table);
}

void Ttheme_crt::edit3btnClick()
{
    changeColour(Element::StatusBar);
}

void Ttheme_crt::okbtnClick()
{
    close();
}

void Ttheme_crt::changeColour(Element element)
{
    // Without a prompter nothing can be chosen. The check also covers the showError call in the
    // handler below.
    if (!state_.prompter)
        return;
    // The dialog works on a copy, so backing out of it leaves color1 as it was.
    QColor chosen = color1;
    if (!state_.prompter->chooseColor(chosen))
        return;
    color1 = chosen;

    const QString text = ColorToString(ColorFromQColor(chosen));
    MainWindowLook look(main_);
    // The setting is written before the window is touched: when writeText throws a StoreError, the
    // look call is skipped and the window keeps its old colour. color1 already holds the new one,
    // so the next try starts from it.
    try {
        switch (element) {
        case Element::Title:
            state_.settings().writeText(settings::ColorTableTitle, text);
            look.setTitleColour(chosen);
            break;
        case Element::Table:
            state_.settings().writeText(settings::ColorTable, text);
            look.setTableColour(chosen);
            break;
        case Element::StatusBar:
            state_.settings().writeText(settings::ColorStatusBar, text);
            look.setStatusBarColour(chosen);
            break;
        }
    } catch (const StoreError& error) {
        state_.prompter->showError(error);
    }
}

} // namespace korvel
