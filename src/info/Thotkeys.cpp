// SPDX-License-Identifier: GPL-3.0-or-later
#include "info/Thotkeys.h"

#include <QGroupBox>
#include <QLabel>

#include "ui/AppState.h"
#include "ui/MainWindowAccess.h"
#include "ui/PanelButton.h"

namespace korvel {

namespace {
// Shows a fixed list of shortcuts as labels in a group box, with one panel that closes the window.
// The number of entries in lines() sets the height of the box, the place of the panel and the
// height of the window, so a new entry needs no other change to the layout. The text binds no
// keys: when a shortcut changes, its line here has to be changed by hand.
const QString Caption = QStringLiteral("Горячие клавиши");
constexpr int LineTop = 22;
constexpr int LineStep = 23;

// The box grows with the list; the panel and the window's foot follow it.
int boxHeight(int lines)
{
    // For the 17 entries this is 22 + 23 * 17 + 4 = 417. The last label starts at 390 and is 17
    // high, so 10 pixels stay free under it.
    return LineTop + LineStep * lines + 4;
}
int panelTop(int lines)
{
    // The 8 is the top of GroupBox1 in the constructor, and the two must change together. With 17
    // entries the panel stands at 8 + 417 + 20 = 445 and the window is 478 high.
    return 8 + boxHeight(lines) + 20;
}
} // namespace

const QStringList& Thotkeys::lines()
{
    // Built at the first call and kept until the program ends, so the returned reference stays
    // valid. The constructor already needs it for the base class's size, which works because the
    // function is static.
    static const QStringList list{
        QStringLiteral("Ctrl+A - Добавить диск"),
        QStringLiteral("Ctrl+D - Удалить диск"),
        QStringLiteral("Ctrl+E - Редактировать запись"),
        QStringLiteral("Ctrl+G - Отдать диск"),
        QStringLiteral("Ctrl+B - Вернуть диск"),
        QStringLiteral("Ctrl+H - История выдачи"),
        QStringLiteral("Ctrl+Z - Отменить изменение"),
        QStringLiteral("Ctrl+P - Печать"),
        QStringLiteral("F1 - Справка"),
        QStringLiteral("F2 - Окно настроек программы"),
        QStringLiteral("F3 - Поиск дисков"),
        QStringLiteral("F4 - Показать все диски"),
        QStringLiteral("F5 - Показать свои диски"),
        QStringLiteral("F6 - Показать чужие диски"),
        QStringLiteral("F7 - Показать отданные диски"),
        QStringLiteral("F8 - Показать просроченные диски"),
        QStringLiteral("F10 - Выход из программы"),
    };
    return list;
}

Thotkeys::Thotkeys(AppState&, MainWindowAccess& main)
    : ChromeDialog(Caption, QSize(233, panelTop(int(lines().size())) + 33), &main.widget())
{
    setObjectName(QStringLiteral("Thotkeys"));

    GroupBox1 = new QGroupBox(Caption, this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(4, 8, 225, boxHeight(int(lines().size())));
    for (int i = 0; i < lines().size(); ++i) {
        // The box owns the label, and the coordinates below are relative to the box. Object names
        // count from 1, so index 0 is "line1".
        auto* line = new QLabel(lines()[i], GroupBox1);
        line->setObjectName(QStringLiteral("line%1").arg(i + 1));
        line->setGeometry(8, LineTop + LineStep * i, 213, 17);
        // Moves and presses over a line count as over the box.
        line->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    addResetSurface(GroupBox1);
    addDragSurface(GroupBox1);

    closebtn = addPanel(QStringLiteral("closebtn"), QStringLiteral("Закрыть"),
                        {80, panelTop(int(lines().size()))});
    closebtn->setFocusPolicy(Qt::StrongFocus);
    connect(closebtn, &PanelButton::clicked, this, &Thotkeys::closebtnClick);
    setCancelPanel(closebtn);
}

void Thotkeys::closebtnClick()
{
    reject();
}

} // namespace korvel
