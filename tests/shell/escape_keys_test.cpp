// SPDX-License-Identifier: GPL-3.0-or-later
// Escape closes every dialog that has a «Назад», «Закрыть» or closing «OK»,
// just as that panel would; Enter in a picker chooses, as its «OK» does.

#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <gtest/gtest.h>

#include "info/Tabout.h"
#include "info/Thotkeys.h"
#include "prefs/Toptions.h"
#include "prefs/Ttheme_crt.h"
#include "records/Tcomment.h"
#include "records/Tgiver.h"
#include "shell/Tmain.h"
#include "support/ProgramFixture.h"
#include "ui/ChromeDialog.h"
#include "view/ValuePicker.h"

namespace korvel::test {
namespace {

// Each test gets its own started program, and SetUp stops it early if no catalogue is loaded. The
// Escape test runs a table of dialogs through closesOn, which shows one, sends the key and reports
// whether it went away. The Enter test drives a picker directly, because it must also see the
// choice arrive in the main window's panels.
class EscapeKeys : public ::testing::Test
{
protected:
    void SetUp() override
    {
        program.startOnOneDisc();
        ASSERT_TRUE(program.state.loaded());
    }

    // Shows the dialog, presses key where the focus is, and says whether it closed.
    bool closesOn(ChromeDialog& dialog, int key)
    {
        dialog.show();
        dialog.activateWindow();
        processEvents();
        // With no active window the application has no focus widget, and the focus may also be in
        // another window; the key then goes to the dialog itself.
        QWidget* target = QApplication::focusWidget();
        if (!target || !dialog.isAncestorOf(target))
            target = &dialog;
        QTest::keyClick(target, Qt::Key(key));
        processEvents();
        // Read before the hide() below, which would make any dialog look closed. That hide() keeps
        // a dialog that ignored the key from staying open into the next case.
        const bool closed = !dialog.isVisible();
        dialog.hide();
        processEvents();
        return closed;
    }

    ProgramFixture program;
};

TEST_F(EscapeKeys, EscapeClosesEachDialogAsItsClosingPanelWould)
{
    Windows& w = *program.windows;
    const std::pair<const char*, ChromeDialog*> dialogs[] = {
        {"give", w.giver.get()},          {"options", w.options.get()},
        {"schemes", w.themeCrt.get()},    {"hotkeys", w.hotkeys.get()},
        {"about", w.about.get()},         {"comment", w.comment.get()},
        {"owner picker", w.selOwn.get()}, {"type picker", w.selTyp.get()},
        {"user picker", w.selUser.get()}, {"genre picker", w.selGen.get()},
        {"date picker", w.selDat.get()},  {"return date picker", w.selDat2.get()},
    };
    for (const auto& [name, dialog] : dialogs) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(closesOn(*dialog, Qt::Key_Escape));
    }
}

TEST_F(EscapeKeys, EnterInAPickerChoosesTheValueAsOkDoes)
{
    ValuePicker& picker = *program.windows->selOwn;
    picker.show();
    processEvents();
    picker.name->setEditText(QStringLiteral("Я"));
    QTest::keyClick(picker.name, Qt::Key_Return);
    processEvents();
    EXPECT_FALSE(picker.isVisible());
    EXPECT_EQ(program.main().panelText(2), QStringLiteral("Количество дисков: 1"));
    // The count alone does not say which value was chosen, so the other panel must show it.
    EXPECT_TRUE(program.main().panelText(1).contains(QStringLiteral("Я")))
        << program.main().panelText(1).toStdString();
}

} // namespace
} // namespace korvel::test
