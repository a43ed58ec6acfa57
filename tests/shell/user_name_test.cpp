// SPDX-License-Identifier: GPL-3.0-or-later
// The user-name dialog Tstart.

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>

#include "shell/Tmain.h"
#include "shell/Tstart.h"
#include "store/SettingsKeys.h"
#include "support/ProgramFixture.h"
#include "ui/PanelButton.h"

using namespace korvel;
using namespace korvel::test;

// Works the user-name dialog by its buttons, alone and through the main window's name command, and
// checks what reaches the prompter, the settings and panel 0. exec() and the name command block
// while the dialog is open, so the steps to take inside it are handed to whenModal beforehand. OK
// stores the typed text as settings::Owner and closes the dialog, except when the field is empty.
TEST(UserName, EmptyNameIsRefusedAndTheDialogStays)
{
    ProgramFixture program;
    program.createWindows();
    Tstart& start = *program.windows->start;
    bool stillOpen = false;
    whenModal([&](QWidget*) {
        start.okbtn->click();
        // Has to be read inside the callback: once exec() has returned, the dialog is closed in
        // either case.
        stillOpen = start.isVisible();
        start.Edit1->setText(QStringLiteral("  ")); // blanks count as a name
        start.okbtn->click();
    });
    start.exec();

    // Exactly one message means that the second click, with two blanks in the field, raised no
    // warning.
    ASSERT_EQ(program.prompter.messageTexts(),
              QStringList{QStringLiteral("Вы не указали свое имя.")});
    EXPECT_EQ(program.prompter.lastMessage()->caption, QStringLiteral("Авторизация"));
    EXPECT_EQ(program.prompter.lastMessage()->icon, MessageIcon::Warning);
    EXPECT_TRUE(stillOpen);
    EXPECT_FALSE(start.isVisible());
    // Stored as typed (a reader of base.ini trims the blanks around a value).
    QFile stored(program.folder.settings().path());
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    const QByteArray bytes = stored.readAll();
    EXPECT_TRUE(bytes.contains("Owner=  \r\n") || bytes.contains("Owner=  \n"))
        << bytes.toStdString();
}

TEST(UserName, ChooseNameShowsTheCurrentUserKeepsTheTypedTextAndNamesTheNewUser)
{
    ProgramFixture program;
    program.folder.settings().writeText(settings::Owner, QStringLiteral("Анна"));
    program.startOnOneDisc();
    Tmain& m = program.main();
    Tstart& start = *program.windows->start;
    // startOnOneDisc() stores a user of its own, so the name is written again before the command
    // reads it.
    program.folder.settings().writeText(settings::Owner, QStringLiteral("Анна"));

    QString panelWhileOpen;
    whenModal([&](QWidget*) {
        // The prompt stands in panel 0 only while the dialog is open; afterwards the catalogue's
        // note with the new name replaces it.
        panelWhileOpen = m.panelText(0);
        start.Edit1->setText(QStringLiteral("Борис"));
        start.okbtn->click();
    });
    m.nameItem->trigger();
    EXPECT_EQ(panelWhileOpen,
              QStringLiteral("Текущий пользователь: Анна   Введите новое имя пользователя"));
    EXPECT_TRUE(m.panelText(0).endsWith(QStringLiteral("   Текущий пользователь: Борис")))
        << m.panelText(0).toStdString();
    EXPECT_EQ(program.folder.settings().readText(settings::Owner, QString()),
              QStringLiteral("Борис"));

    // The second opening shows what was typed, not the stored name.
    program.folder.settings().writeText(settings::Owner, QStringLiteral("Вера"));
    QString shown;
    whenModal([&](QWidget*) {
        shown = start.Edit1->text();
        // nameItemClick() returns only when the dialog is closed, and OK takes the text as it
        // stands.
        start.okbtn->click();
    });
    m.nameItemClick();
    EXPECT_EQ(shown, QStringLiteral("Борис"));
}

TEST(UserName, HelpToggleCoversTheTextAndDisablesOk)
{
    ProgramFixture program;
    program.createWindows();
    Tstart& start = *program.windows->start;
    // show() opens the dialog without a modal loop, so the test can click and check step by step.
    start.show();

    start.hlpbtn->click();
    EXPECT_TRUE(start.Memo1->isVisible());
    EXPECT_TRUE(start.Memo1->text().startsWith(QStringLiteral("Ваше имя необходимо \n")));
    EXPECT_FALSE(start.okbtn->isEnabled());
    EXPECT_TRUE(start.hlpbtn->isLit());
    start.resetPanels();  // a pointer move over the frame keeps "?" lit while the help shows
    start.okbtn->click(); // disabled: nothing happens
    // The name field is empty, so a working OK would have raised the warning about the missing
    // name. An empty list shows that the click was ignored.
    EXPECT_TRUE(program.prompter.asked().empty());

    start.hlpbtn->click();
    EXPECT_FALSE(start.Memo1->isVisible());
    EXPECT_TRUE(start.okbtn->isEnabled());
    EXPECT_FALSE(start.hlpbtn->isLit());
    start.hide();
}

TEST(UserName, ExitButtonEndsTheProgramAtOnce)
{
    ProgramFixture program;
    program.createWindows();
    Tstart& start = *program.windows->start;
    whenModal([&](QWidget*) { start.closebtn->click(); });
    start.exec();
    EXPECT_TRUE(program.ended());
    // Leaving without a name writes no settings file, and the empty list of waits shows that no
    // pause came before the end.
    EXPECT_FALSE(program.folder.hasSettings());
    EXPECT_TRUE(program.pause.waits.empty());
}
