// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "ui/ChromeDialog.h"
#include "ui/PanelButton.h"

namespace korvel {
namespace {

// A dialog in the shape of a picker: two panels, a combo box that is not a
// reset surface, a group box that resets only one panel and runs a step.
class ChromeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dialog = std::make_unique<ChromeDialog>(QStringLiteral("Проба"), QSize(260, 140));
        title = dialog->addTitle(QStringLiteral("Проба окна"), 4);
        dialog->addDragSurface(title);
        combo = new QComboBox(dialog.get());
        combo->setGeometry(8, 24, 161, 21);
        box = new QGroupBox(dialog.get());
        box->setGeometry(180, 20, 70, 50);
        inner = new QComboBox(box);
        inner->setGeometry(5, 20, 60, 21);
        memo = new QPlainTextEdit(dialog.get());
        memo->setGeometry(180, 80, 70, 50);
        ok = dialog->addPanel(QStringLiteral("okbtn"), QStringLiteral("OK"), {8, 58});
        back = dialog->addPanel(QStringLiteral("closebtn"), QStringLiteral("Назад"), {96, 58});
        dialog->addResetSurface(box, {ok}, [this] { ++steps; });
        dialog->addResetSurface(memo);
        QObject::connect(ok, &PanelButton::clicked, [this] {
            colourAtAction = ok->color();
            ++okClicks;
        });
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    }

    void moveOver(QWidget* widget, QPoint at = {5, 5}) { QTest::mouseMove(widget, at); }

    std::unique_ptr<ChromeDialog> dialog;
    QLabel* title = nullptr;
    QComboBox* combo = nullptr;
    QGroupBox* box = nullptr;
    QComboBox* inner = nullptr; // inside the group box
    QPlainTextEdit* memo = nullptr;
    PanelButton* ok = nullptr;
    PanelButton* back = nullptr;
    QColor colourAtAction;
    int okClicks = 0;
    int steps = 0;
};

TEST_F(ChromeTest, LooksLikeEveryDialog)
{
    EXPECT_TRUE(dialog->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Проба"));
    EXPECT_EQ(dialog->size(), QSize(260, 140));
    EXPECT_EQ(dialog->frame()->geometry(), QRect(0, 0, 260, 140));
    EXPECT_EQ(dialog->font().family(), QStringLiteral("MS Sans Serif"));
    EXPECT_TRUE(title->font().bold());
    EXPECT_EQ(ok->faceGeometry(), QRect(8, 58, 73, 23));
    EXPECT_EQ(ok->geometry(), QRect(7, 57, 75, 25)); // the outline, painted by the panel
    EXPECT_EQ(back->geometry(), QRect(95, 57, 75, 25));
    EXPECT_NE(chrome::faceColor(), chrome::highlightColor());
    EXPECT_EQ(ok->color(), chrome::faceColor());

    // The frame paints a black line round the face colour.
    const QImage picture = dialog->grab().toImage();
    EXPECT_EQ(picture.pixelColor(0, 70), QColor(Qt::black));
    EXPECT_EQ(picture.pixelColor(259, 139), QColor(Qt::black));
    EXPECT_EQ(picture.pixelColor(2, 120), chrome::faceColor());
    EXPECT_EQ(picture.pixelColor(7, 70), QColor(Qt::black)); // the panel's outline
}

TEST_F(ChromeTest, PanelsLightUpAndOnlyResetSurfacesPutThemOut)
{
    moveOver(ok);
    EXPECT_TRUE(ok->isLit());
    EXPECT_EQ(ok->color(), chrome::highlightColor());
    // Straight onto the neighbour: both lit.
    moveOver(back);
    EXPECT_TRUE(ok->isLit());
    EXPECT_TRUE(back->isLit());
    // A control that is not a reset surface changes nothing.
    moveOver(combo);
    EXPECT_TRUE(ok->isLit() && back->isLit());
    // A combo box inside a reset surface is not the surface.
    moveOver(inner);
    EXPECT_TRUE(ok->isLit() && back->isLit());
    EXPECT_EQ(steps, 0);
    // The group box resets only its panel, and runs its step.
    moveOver(box);
    EXPECT_FALSE(ok->isLit());
    EXPECT_TRUE(back->isLit());
    EXPECT_EQ(steps, 1);
    // The text area of a memo counts as the memo.
    moveOver(memo->viewport(), {20, 20});
    EXPECT_FALSE(back->isLit());
    // The frame resets every panel.
    moveOver(ok);
    moveOver(back);
    moveOver(dialog->frame(), {150, 120});
    EXPECT_FALSE(ok->isLit());
    EXPECT_FALSE(back->isLit());
}

TEST_F(ChromeTest, ALitPanelStaysLitWhenTheDialogIsShownAgain)
{
    moveOver(ok);
    moveOver(combo);
    dialog->hide();
    dialog->show();
    EXPECT_TRUE(ok->isLit());
}

TEST_F(ChromeTest, AClickPutsThePanelOutBeforeItsAction)
{
    moveOver(ok);
    QTest::mouseClick(ok, Qt::LeftButton, {}, {10, 10});
    EXPECT_EQ(okClicks, 1);
    EXPECT_EQ(colourAtAction, chrome::faceColor());
    EXPECT_FALSE(ok->isLit());
}

TEST_F(ChromeTest, ADisabledPanelNeitherLightsNorClicks)
{
    ok->setEnabled(false);
    moveOver(ok);
    QTest::mouseClick(ok, Qt::LeftButton, {}, {10, 10});
    ok->click();
    EXPECT_FALSE(ok->isLit());
    EXPECT_EQ(okClicks, 0);
}

TEST_F(ChromeTest, AnyMouseButtonOnTheFrameOrTitleMovesTheWindow)
{
    // Offscreen there is no window manager, so the window follows the pointer.
    for (auto* surface : {static_cast<QWidget*>(dialog->frame()), static_cast<QWidget*>(title)}) {
        for (auto button : {Qt::LeftButton, Qt::RightButton}) {
            const QPoint start = dialog->pos();
            QTest::mousePress(surface, button, {}, {3, 3});
            QTest::mouseMove(surface, {23, 13});
            QTest::mouseRelease(surface, button, {}, {23, 13});
            EXPECT_EQ(dialog->pos(), start + QPoint(20, 10))
                << surface->objectName().toStdString() << " " << button;
            // Released: further moves do not drag.
            const QPoint after = dialog->pos();
            QTest::mouseMove(surface, {40, 5});
            EXPECT_EQ(dialog->pos(), after);
        }
    }
}

TEST_F(ChromeTest, ThePanelsRolesCanBeChangedPerDialog)
{
    dialog->setFrameDrags(false);
    dialog->setFrameReset({back});
    moveOver(ok);
    moveOver(back);
    moveOver(dialog->frame(), {150, 120});
    EXPECT_TRUE(ok->isLit());
    EXPECT_FALSE(back->isLit());
    const QPoint start = dialog->pos();
    QTest::mousePress(dialog->frame(), Qt::LeftButton, {}, {3, 3});
    QTest::mouseMove(dialog->frame(), {30, 30});
    QTest::mouseRelease(dialog->frame(), Qt::LeftButton, {}, {30, 30});
    EXPECT_EQ(dialog->pos(), start);

    dialog->setFrameResets(false);
    moveOver(back);
    moveOver(dialog->frame(), {150, 120});
    EXPECT_TRUE(back->isLit());
}

TEST_F(ChromeTest, EscapeAndEnterMeanNothingWithoutKeyboardButtons)
{
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    EXPECT_TRUE(dialog->isVisible());
    QTest::keyClick(dialog.get(), Qt::Key_Return);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(okClicks, 0);
}

TEST_F(ChromeTest, EscapeAndEnterPressTheDialogsClosingAndChoosingPanels)
{
    int backClicks = 0;
    QObject::connect(back, &PanelButton::clicked, [&] { ++backClicks; });
    dialog->setCancelPanel(back);
    dialog->setDefaultPanel(ok);
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Return);
    EXPECT_EQ(okClicks, 1);
    QTest::keyClick(combo, Qt::Key_Escape);
    EXPECT_EQ(backClicks, 1);
    // A disabled panel is not pressed by its key either.
    back->setEnabled(false);
    QTest::keyClick(combo, Qt::Key_Escape);
    EXPECT_EQ(backClicks, 1);
    // The comment box keeps Enter as a line break.
    memo->setFocus();
    QTest::keyClick(memo, Qt::Key_Return);
    EXPECT_EQ(okClicks, 1);
}

TEST_F(ChromeTest, KeyboardButtonsRunTheirPanels)
{
    int backClicks = 0;
    QObject::connect(back, &PanelButton::clicked, [&] { ++backClicks; });
    auto* enter = dialog->addKeyboardButton(ok, QStringLiteral("addbutton"), true);
    dialog->addKeyboardButton(back, QStringLiteral("backbutton"), false);
    EXPECT_EQ(enter->size(), QSize(0, 0));
    combo->setFocus();
    QTest::keyClick(dialog.get(), Qt::Key_Return);
    EXPECT_EQ(okClicks, 1);
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    EXPECT_EQ(backClicks, 1);
}

TEST_F(ChromeTest, TabReachesThePanelsAndSpaceOrEnterPressesThem)
{
    int backClicks = 0;
    QObject::connect(back, &PanelButton::clicked, [&] { ++backClicks; });
    memo->setTabChangesFocus(true);
    dialog->activateWindow();
    combo->setFocus(Qt::TabFocusReason);

    // The inputs first, then the panels, in the order they were made.
    QTest::keyClick(combo, Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), ok);
    ok->setLit(true);
    QTest::keyClick(ok, Qt::Key_Space);
    EXPECT_EQ(okClicks, 1);
    EXPECT_EQ(colourAtAction, chrome::faceColor()); // the click rule holds for keys too
    QTest::keyClick(ok, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), back);
    QTest::keyClick(back, Qt::Key_Return);
    EXPECT_EQ(backClicks, 1);

    // A disabled panel is passed over.
    back->setEnabled(false);
    ok->setFocus(Qt::TabFocusReason);
    QTest::keyClick(ok, Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), back);
}

TEST_F(ChromeTest, TheFocusMarkShowsOnlyAfterTab)
{
    dialog->activateWindow();
    const QImage unfocused = ok->grab().toImage();
    ok->setFocus(Qt::ActiveWindowFocusReason);
    EXPECT_EQ(ok->grab().toImage(), unfocused); // what a mouse user sees stays the same
    back->setFocus(Qt::TabFocusReason);
    ok->setFocus(Qt::TabFocusReason);
    EXPECT_NE(ok->grab().toImage(), unfocused);
}

TEST_F(ChromeTest, WithKeyboardButtonsThePanelsStayOutOfTheTabOrder)
{
    dialog->addKeyboardButton(ok, QStringLiteral("addbutton"), true);
    PanelButton* later = dialog->addPanel(QStringLiteral("later"), QStringLiteral("Ещё"), {8, 100});
    EXPECT_EQ(ok->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(back->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(later->focusPolicy(), Qt::NoFocus);
}

} // namespace
} // namespace korvel
