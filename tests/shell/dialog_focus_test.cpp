// SPDX-License-Identifier: GPL-3.0-or-later
// Every time a dialog opens, the keyboard focus is in its first input, not
// wherever it was left the time before (the second «Отдать» must not put the
// borrower's name into the date field).

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "info/Tabout.h"
#include "info/Thotkeys.h"
#include "prefs/Toptions.h"
#include "records/TAdd.h"
#include "records/Tcomment.h"
#include "records/Tgiver.h"
#include "records/Tredact.h"
#include "shell/Tmain.h"
#include "shell/Tstart.h"
#include "support/ProgramFixture.h"
#include "ui/PanelButton.h"
#include "view/ValuePicker.h"

using namespace korvel;
using namespace korvel::test;

namespace {

// One running program with a single-record catalogue serves a whole table of dialogs. Each dialog
// is shown, checked with holdsFocus, has its focus moved by anotherInput and is hidden again,
// three times over, so the later openings start from a focus left elsewhere. Where anotherInput
// finds nothing, the dialog is simply reopened.
bool holdsFocus(QWidget* dialog, QWidget* input)
{
    // QWidget::focusWidget() gives the focus child the dialog itself remembers, so the check does
    // not depend on the dialog being the active window.
    QWidget* focused = dialog->focusWidget();
    // A compound input may hold the focus in one of its children, which counts as well.
    return focused && (focused == input || input->isAncestorOf(focused));
}

// Another control of the dialog that can take the focus, the last in Tab order.
QWidget* anotherInput(QWidget* dialog, QWidget* first)
{
    QWidget* other = nullptr;
    // The focus chain is a ring, so the walk ends on coming back to first. There is no break: each
    // match replaces the one before, and null is left when nothing matches.
    for (QWidget* w = first->nextInFocusChain(); w != first; w = w->nextInFocusChain()) {
        // TabFocus is a single bit: StrongFocus contains it and passes, ClickFocus does not and is
        // skipped. The width test drops controls squeezed to nothing, which isVisibleTo still
        // reports as visible.
        if (w->window() != dialog || w == dialog || first->isAncestorOf(w) || !w->isEnabled() ||
            !w->isVisibleTo(dialog) || !(w->focusPolicy() & Qt::TabFocus) || w->width() == 0)
            continue;
        other = w;
    }
    return other;
}

} // namespace

TEST(DialogFocus, EveryOpeningPutsTheFocusInTheFirstInput)
{
    ProgramFixture program;
    program.folder.createCatalogue(QStringLiteral("discs.dbf"), {{QStringLiteral("Doom"),
                                                                  QStringLiteral("Игры"),
                                                                  {},
                                                                  QStringLiteral("Я"),
                                                                  QStringLiteral("Я"),
                                                                  {},
                                                                  {},
                                                                  {}}});
    program.folder.useCatalogue(QStringLiteral("discs.dbf"));
    program.start();
    ASSERT_TRUE(program.state.loaded());
    Windows& w = *program.windows;

    // Each dialog is paired with the widget expected to have the focus; for some that is the
    // closing button.
    const std::pair<QWidget*, QWidget*> dialogs[] = {
        {w.giver.get(), w.giver->whr},        {w.add.get(), w.add->name1},
        {w.redact.get(), w.redact->name1},    {w.start.get(), w.start->Edit1},
        {w.selUser.get(), w.selUser->name},   {w.selOwn.get(), w.selOwn->name},
        {w.selTyp.get(), w.selTyp->name},     {w.selGen.get(), w.selGen->name},
        {w.selDat.get(), w.selDat->name},     {w.selDat2.get(), w.selDat2->name},
        {w.options.get(), w.options->oplist}, {w.comment.get(), w.comment->closebtn},
        {w.about.get(), w.about->closebtn},   {w.hotkeys.get(), w.hotkeys->closebtn},
    };
    for (const auto& [dialog, first] : dialogs) {
        SCOPED_TRACE(dialog->objectName().toStdString());
        // The first pass checks a fresh dialog, the second and third the return from another
        // field.
        for (int opening = 1; opening <= 3; ++opening) {
            SCOPED_TRACE(opening);
            dialog->show();
            processEvents();
            EXPECT_TRUE(holdsFocus(dialog, first))
                << (dialog->focusWidget() ? dialog->focusWidget()->objectName().toStdString()
                                          : std::string("no focus"));
            // The user moves on to another field before the dialog closes.
            if (QWidget* other = anotherInput(dialog, first)) {
                other->setFocus(Qt::TabFocusReason);
                // Proves the focus really moved; otherwise the next opening could pass without
                // resetting anything.
                EXPECT_FALSE(holdsFocus(dialog, first));
            }
            dialog->hide();
            processEvents();
        }
    }
}
