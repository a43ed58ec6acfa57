// SPDX-License-Identifier: GPL-3.0-or-later
// The dialogs from the keyboard: each opens with the keyboard focus in its
// first input, never on one of its panel buttons, so what the user types goes
// where they see it; Tab then reaches the panels.

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QTest>
#include <gtest/gtest.h>

#include "shell/Tmain.h"
#include "support/ProgramFixture.h"
#include "ui/PanelButton.h"

namespace korvel::test {
namespace {

struct OpeningCase
{
    const char* name;
    const char* item;       // objectName of the menu item that opens the dialog
    const char* firstInput; // objectName of the control that must hold the focus
};

class DialogFocus : public ::testing::TestWithParam<OpeningCase>
{
};

TEST_P(DialogFocus, OpensWithTheFocusInItsFirstInput)
{
    ProgramFixture program;
    program.folder.createCatalogue(QStringLiteral("discs.dbf"), {{QStringLiteral("Doom"),
                                                                  QStringLiteral("Игры"),
                                                                  QStringLiteral("Шутер"),
                                                                  QStringLiteral("Я"),
                                                                  QStringLiteral("Я"),
                                                                  QDate(2024, 5, 2),
                                                                  {},
                                                                  QStringLiteral("мой")}});
    program.folder.useCatalogue(QStringLiteral("discs.dbf"));
    program.start();
    ASSERT_TRUE(program.state.loaded());

    QString focused;
    bool onAPanel = true;
    whenModal([&](QWidget* dialog) {
        waitUntil([&] {
            QWidget* focus = QApplication::focusWidget();
            return focus && dialog->isAncestorOf(focus);
        });
        QWidget* focus = QApplication::focusWidget();
        onAPanel = !focus || qobject_cast<PanelButton*>(focus) != nullptr;
        focused = focus ? focus->objectName() : QString();
        qobject_cast<QDialog*>(dialog)->reject();
    });
    auto* item = program.main().findChild<QAction*>(QString::fromLatin1(GetParam().item));
    ASSERT_NE(item, nullptr) << GetParam().item;
    item->trigger();

    EXPECT_FALSE(onAPanel);
    EXPECT_EQ(focused, QString::fromLatin1(GetParam().firstInput));
}

INSTANTIATE_TEST_SUITE_P(Dialogs, DialogFocus,
                         ::testing::Values(OpeningCase{"OwnerPicker", "N12", "name"},
                                           OpeningCase{"RecordDatePicker", "N19", "name"},
                                           OpeningCase{"UserName", "nameItem", "Edit1"},
                                           OpeningCase{"AddDiscs", "addItem", "name1"},
                                           OpeningCase{"EditRecord", "editItem", "name1"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace korvel::test
