// SPDX-License-Identifier: GPL-3.0-or-later
// A scaled screen: QT_SCALE_FACTOR=2 on a 1600 x 1000 screen leaves 800 x 500
// for the windows. Every dialog fits the screen it opens on; one whose design
// size does not fit shrinks to the screen and scrolls its controls, and its
// drag surfaces still move it.

#include <QApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollArea>
#include <gtest/gtest.h>

#include "info/Tabout.h"
#include "info/Thotkeys.h"
#include "prefs/Toptions.h"
#include "prefs/Ttheme_crt.h"
#include "records/TAdd.h"
#include "records/Tcomment.h"
#include "records/Tgiver.h"
#include "records/Tredact.h"
#include "shell/Tmain.h"
#include "shell/Tstart.h"
#include "support/ProgramFixture.h"
#include "ui/ChromeDialog.h"
#include "ui/PanelButton.h"
#include "view/ValuePicker.h"

using namespace korvel;
using namespace korvel::test;

namespace {

// Before main() creates the application.
const bool scaledScreen = [] {
    qputenv("QT_SCALE_FACTOR", "2");
    qputenv("QT_QPA_PLATFORM",
            QByteArray("offscreen:configfile=") + KORVEL_TEST_DATA "/screens/1600x1000.json");
    return true;
}();

void press(QWidget* target, QPoint at, QEvent::Type type, Qt::MouseButtons buttons)
{
    const QPoint global = target->mapToGlobal(at);
    QMouseEvent event(type, QPointF(at), QPointF(global),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::RightButton, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

} // namespace

TEST(ScaledScreen, EveryDialogFitsTheScreenItOpensOn)
{
    ASSERT_TRUE(scaledScreen);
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
    const QRect area = program.main().screen()->availableGeometry();
    ASSERT_EQ(area.size(), QSize(800, 500));
    // The main window too: its design width does not fit, so it opens smaller.
    const QRect main = program.main().frameGeometry();
    EXPECT_TRUE(area.contains(main))
        << main.x() << "," << main.y() << " " << main.width() << "x" << main.height();

    Windows& w = *program.windows;
    const std::pair<ChromeDialog*, QSize> dialogs[] = {
        {w.add.get(), {505, 521}}, {w.redact.get(), {505, 441}}, {w.giver.get(), {}},
        {w.start.get(), {}},       {w.selUser.get(), {}},        {w.selDat.get(), {}},
        {w.options.get(), {}},     {w.comment.get(), {}},        {w.about.get(), {}},
        {w.hotkeys.get(), {}},     {w.themeCrt.get(), {}},
    };
    for (const auto& [dialog, design] : dialogs) {
        SCOPED_TRACE(dialog->objectName().toStdString());
        dialog->show();
        processEvents();
        const QRect placed = dialog->frameGeometry();
        EXPECT_TRUE(area.contains(placed))
            << placed.x() << "," << placed.y() << " " << placed.width() << "x" << placed.height();
        auto* scroller = dialog->findChild<QScrollArea*>(QStringLiteral("fitScroller"));
        if (design.isValid() && design.height() > area.height()) {
            // Shrunk: the controls scroll, all of them still there at their design places.
            ASSERT_NE(scroller, nullptr);
            EXPECT_EQ(scroller->widget()->size(), design);
            EXPECT_TRUE(scroller->widget()->isAncestorOf(dialog->panels().constLast()));
        } else if (design.isValid()) {
            EXPECT_EQ(dialog->size(), design);
        }
        dialog->hide();
        processEvents();
    }

    // The add dialog, shrunk, still moves by a right-button drag of its frame.
    TAdd& add = *w.add;
    add.show();
    processEvents();
    const QPoint before = add.pos();
    QWidget* frame = add.frame();
    press(frame, QPoint(0, 40), QEvent::MouseButtonPress, Qt::RightButton);
    press(frame, QPoint(-30, 20), QEvent::MouseMove, Qt::RightButton);
    press(frame, QPoint(-30, 20), QEvent::MouseButtonRelease, Qt::NoButton);
    EXPECT_EQ(add.pos(), before + QPoint(-30, -20));
    add.hide();
}
