// SPDX-License-Identifier: GPL-3.0-or-later
// What a screen reader hears of the dialogs' fields and buttons: a field is
// named by its label whatever it holds, no button is heard twice or under a
// name it shares with another, and a button is where it is on the screen.

#include <QAbstractSpinBox>
#include <QAccessible>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "info/Tabout.h"
#include "info/Thotkeys.h"
#include "info/Tupdater.h"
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
#include "view/CatalogueGrid.h"
#include "view/ValuePicker.h"

namespace korvel::test {
namespace {

QAccessibleInterface* accessibleOf(QObject* object)
{
    return QAccessible::queryAccessibleInterface(object);
}

QString nameOf(QObject* object)
{
    QAccessibleInterface* iface = accessibleOf(object);
    return iface ? iface->text(QAccessible::Name) : QString();
}

// A program with a catalogue of one disc, started as the user starts it.
class ScreenReader : public ::testing::Test
{
protected:
    void SetUp() override
    {
        program.startOnOneDisc();
        ASSERT_TRUE(program.state.loaded());
    }

    ProgramFixture program;
};

QList<ChromeDialog*> dialogsOf(const Windows& w)
{
    return {w.add.get(),      w.redact.get(),  w.giver.get(),   w.options.get(),
            w.about.get(),    w.hotkeys.get(), w.selUser.get(), w.selOwn.get(),
            w.selTyp.get(),   w.selDat.get(),  w.selDat2.get(), w.selGen.get(),
            w.themeCrt.get(), w.start.get(),   w.comment.get(), w.updater.get()};
}

TEST_F(ScreenReader, AFilledComboBoxIsStillNamedByItsLabel)
{
    int boxes = 0;
    for (ChromeDialog* dialog : dialogsOf(*program.windows)) {
        if (dialog == program.windows->start.get())
            continue; // the name question has no box
        dialog->show();
        processEvents();
        for (auto* box : dialog->findChildren<QComboBox*>()) {
            SCOPED_TRACE(dialog->objectName().toStdString() + " " +
                         box->objectName().toStdString());
            const QString empty = nameOf(box);
            EXPECT_FALSE(empty.isEmpty());
            box->addItem(QStringLiteral("Видео"));
            box->setCurrentIndex(box->count() - 1);
            EXPECT_EQ(nameOf(box), empty);
            EXPECT_NE(nameOf(box), QStringLiteral("Видео"));
            if (QLineEdit* field = box->lineEdit()) {
                EXPECT_EQ(nameOf(field), empty);
            }
            ++boxes;
        }
        dialog->hide();
        processEvents();
    }
    EXPECT_GE(boxes, 14); // four in each disc dialog, one in each picker, ...
}

TEST_F(ScreenReader, EveryButtonIsHeardOnceUnderANameOfItsOwn)
{
    for (ChromeDialog* dialog : dialogsOf(*program.windows)) {
        SCOPED_TRACE(dialog->objectName().toStdString());
        QStringList names;
        for (QWidget* widget : dialog->findChildren<QWidget*>()) {
            QAccessibleInterface* iface = accessibleOf(widget);
            if (!iface || iface->role() != QAccessible::PushButton || !widget->isVisibleTo(dialog))
                continue;
            names << iface->text(QAccessible::Name);
        }
        QStringList unique = names;
        unique.removeDuplicates();
        EXPECT_EQ(names.size(), unique.size()) << names.join(QLatin1Char('|')).toStdString();
    }
}

// Every name a reader speaks, in every window, is Russian: only the texts
// that read the same in any language («OK», «#», a number) and the names of
// things (a product, a web address) may be written in Latin letters beside
// Russian words.
TEST_F(ScreenReader, EveryNameIsRussian)
{
    static const QRegularExpression cyrillic(QStringLiteral("[\\x{0400}-\\x{04FF}]"));
    static const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
    const QStringList sameInAnyLanguage{QStringLiteral("OK"), QStringLiteral("#")};
    QList<QWidget*> windows{&program.main()};
    for (ChromeDialog* dialog : dialogsOf(*program.windows))
        windows << dialog;
    int named = 0;
    for (QWidget* window : windows) {
        SCOPED_TRACE(window->objectName().toStdString());
        window->show();
        processEvents();
        QList<QObject*> objects{window};
        for (QWidget* widget : window->findChildren<QWidget*>())
            if (widget->isVisibleTo(window))
                objects << widget;
        for (QObject* object : objects) {
            QAccessibleInterface* iface = accessibleOf(object);
            if (!iface)
                continue;
            const QString name = iface->text(QAccessible::Name).trimmed();
            if (name.isEmpty() || !name.contains(latin) || sameInAnyLanguage.contains(name))
                continue;
            ++named;
            EXPECT_TRUE(name.contains(cyrillic))
                << object->objectName().toStdString() << ": " << name.toStdString();
        }
        if (window != &program.main())
            window->hide();
        processEvents();
    }
    EXPECT_GT(named, 0); // the names with Latin letters were looked at
}

TEST_F(ScreenReader, AHiddenKeyboardButtonIsWhereItsPanelIs)
{
    ChromeDialog& add = *program.windows->add;
    add.show();
    processEvents();
    int hidden = 0;
    for (auto* panel : add.findChildren<PanelButton*>()) {
        for (auto* button : panel->findChildren<QPushButton*>()) {
            QAccessibleInterface* iface = accessibleOf(button);
            ASSERT_NE(iface, nullptr);
            EXPECT_EQ(iface->rect(), QRect(panel->mapToGlobal(QPoint(0, 0)), panel->size()));
            EXPECT_EQ(iface->text(QAccessible::Name), panel->caption());
            // The panel itself is not a second button of the same name.
            EXPECT_NE(accessibleOf(panel)->role(), QAccessible::PushButton);
            ++hidden;
        }
    }
    EXPECT_EQ(hidden, 2);
    add.hide();
}

TEST_F(ScreenReader, TheOptionsPagesAreANamedList)
{
    EXPECT_EQ(nameOf(program.windows->options->oplist), QStringLiteral("Страницы настроек"));
}

TEST_F(ScreenReader, TheOptionsDialogOpensOverTheMainWindowEveryTime)
{
    Toptions& options = *program.windows->options;
    const QRect main = program.main().frameGeometry();
    // The middle third of the main window, either way.
    const QRect middle(main.x() + main.width() / 3, main.y() + main.height() / 3, main.width() / 3,
                       main.height() / 3);
    QPoint first;
    for (int showing = 0; showing < 3; ++showing) {
        SCOPED_TRACE(showing);
        options.show();
        processEvents();
        EXPECT_TRUE(middle.contains(options.frameGeometry().center()))
            << options.x() << "," << options.y();
        if (showing == 0)
            first = options.pos();
        EXPECT_EQ(options.pos(), first);
        options.move(0, 0); // where it was once seen opening again
        options.hide();
        processEvents();
    }
}

TEST_F(ScreenReader, TheToolBarHasARussianNameAndTheHiddenSearchFieldIsNotOffered)
{
    Tmain& main = program.main();
    EXPECT_EQ(nameOf(main.toolBar), QStringLiteral("Панель инструментов"));
    QAccessibleInterface* field = accessibleOf(main.searchField);
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(field->state().invisible);
    EXPECT_FALSE(field->state().focusable);
}

TEST_F(ScreenReader, ShiftF10OpensTheGridsPopUpMenuAsTheMenuKeyDoes)
{
    Tmain& main = program.main();
    main.activateWindow();
    main.grid->setFocus();
    processEvents();
    QTest::keyClick(main.grid, Qt::Key_F10, Qt::ShiftModifier);
    processEvents();
    EXPECT_TRUE(main.gridMenu->isVisible());
    main.gridMenu->hide();
    EXPECT_TRUE(main.isVisible()); // F10 alone ends the program; Shift+F10 does not
}

} // namespace
} // namespace korvel::test
