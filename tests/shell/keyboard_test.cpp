// SPDX-License-Identifier: GPL-3.0-or-later
// The dialogs from the keyboard: each opens with the keyboard focus in its
// first input, never on one of its panel buttons, so what the user types goes
// where they see it; Tab then reaches the panels.

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QGroupBox>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "info/Tabout.h"
#include "prefs/Toptions.h"
#include "shell/Tmain.h"
#include "support/ProgramFixture.h"
#include "ui/PanelButton.h"
#include "ui/PictureButton.h"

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
    program.startOnOneDisc();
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

// The widgets Tab reaches in turn from start, up to coming back to it.
QList<QWidget*> tabWalk(QWidget* dialog, QWidget* start)
{
    QApplication::setActiveWindow(dialog);
    start->setFocus(Qt::TabFocusReason);
    processEvents();
    QList<QWidget*> walk;
    for (int step = 0; step < 60; ++step) {
        QWidget* focus = QApplication::focusWidget();
        if (!focus)
            break;
        QTest::keyClick(focus, Qt::Key_Tab);
        processEvents();
        QWidget* next = QApplication::focusWidget();
        if (!next || next == start)
            break;
        walk << next;
    }
    return walk;
}

TEST(TabOrder, TheAboutBoxsPicturesAreReachedByTabAndPressedBySpace)
{
    ProgramFixture program;
    program.startOnOneDisc();
    Tabout& about = *program.windows->about;
    about.show();
    processEvents();
    const QList<QWidget*> walk = tabWalk(&about, about.closebtn);
    EXPECT_TRUE(walk.contains(about.Image3));
    EXPECT_TRUE(walk.contains(about.Image1));
    EXPECT_TRUE(walk.contains(about.Image2));
    // Left to right, as they stand.
    EXPECT_LT(walk.indexOf(about.Image3), walk.indexOf(about.Image1));
    EXPECT_LT(walk.indexOf(about.Image1), walk.indexOf(about.Image2));

    about.Image2->setFocus(Qt::TabFocusReason);
    QTest::keyClick(about.Image2, Qt::Key_Space);
    QTest::keyClick(about.Image1, Qt::Key_Return);
    EXPECT_EQ(program.urls.urls.size(), 2u);
    about.hide();
}

TEST(TabOrder, TheOptionsCloseComesAfterEveryControlOfTheShownPage)
{
    ProgramFixture program;
    program.startOnOneDisc();
    Toptions& options = *program.windows->options;
    options.show();
    processEvents();
    for (int page = 0; page < options.oplist->topLevelItemCount(); ++page) {
        SCOPED_TRACE(page);
        options.oplist->setCurrentItem(options.oplist->topLevelItem(page));
        processEvents();
        const QList<QWidget*> walk = tabWalk(&options, options.oplist);
        const qsizetype close = walk.indexOf(options.closebtn);
        ASSERT_GE(close, 0);
        int controls = 0;
        for (QWidget* control : options.pages()[page]->findChildren<QWidget*>()) {
            if (!control->isVisible() || !control->isEnabled() ||
                !(control->focusPolicy() & Qt::TabFocus) || control->focusProxy())
                continue;
            const qsizetype at = walk.indexOf(control);
            if (at < 0)
                continue; // inside a control that takes the focus for it
            ++controls;
            EXPECT_LT(at, close) << control->objectName().toStdString();
        }
        EXPECT_GT(controls, 0);
    }
    options.hide();
}

} // namespace
} // namespace korvel::test
