// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's way back: «Отменить» after a delete and a clear, the
// questions that erase answering «Нет» to Enter, and «Восстановить...».
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QStatusBar>
#include <QTreeWidget>

#include "records/Trestore.h"
#include "shell/Tmain.h"
#include "store/KeptCopies.h"
#include "store/SettingsKeys.h"
#include "store/engine/Query.h"
#include "support/ProgramFixture.h"
#include "ui/MenuLetters.h"
#include "ui/PanelButton.h"

using namespace korvel;
using namespace korvel::test;

namespace {

// Deletes, clears and restores a catalogue of three discs through the main window's commands and
// checks that its rows come back. The fixture starts the program on the catalogue and empties the
// prompter; a test then queues its answer before the command that asks. Undo is measured by
// comparing discs.dbf byte for byte with its earlier content. Restore goes through the Trestore
// dialog and the kept copies, which lie outside the catalogue's folder.
const std::vector<DiscRow> Discs = {
    {QStringLiteral("Doom"),
     QStringLiteral("Игры"),
     QStringLiteral("Шутер"),
     QStringLiteral("Я"),
     QStringLiteral("Я"),
     {},
     {},
     QStringLiteral("первый\r\nвторой")},
    {QStringLiteral("Word"),
     QStringLiteral("Софт"),
     QStringLiteral("Офис"),
     QStringLiteral("Я"),
     QStringLiteral("Я"),
     {},
     {},
     {}},
    {QStringLiteral("Quake"),
     QStringLiteral("Игры"),
     QStringLiteral("Шутер"),
     QStringLiteral("Пётр"),
     QStringLiteral("Я"),
     {},
     {},
     QStringLiteral("второй")},
};

// A file that cannot be opened gives an empty array, which never equals the bytes of a table read
// earlier.
QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class WayBack : public ::testing::Test
{
protected:
    void SetUp() override
    {
        program.folder.createCatalogue(QStringLiteral("discs.dbf"), Discs);
        program.folder.useCatalogue(QStringLiteral("discs.dbf"));
        program.start();
        // A fatal failure in SetUp keeps GoogleTest from running the test body, so no command is
        // sent to a program that has already ended.
        ASSERT_FALSE(program.ended());
        // Messages from the start are dropped here, so lastMessage() and asked().front() speak of
        // the command under test.
        program.prompter.clear();
    }

    Tmain& main() { return program.main(); }
    QString dir() const { return program.folder.catalogueDir(); }
    // Reads the cells by row number instead of stepping with first() and next() and rewinding, so
    // a test can call it between choosing a disc and acting on it. A cleared catalogue gives an
    // empty list.
    QStringList titles()
    {
        QStringList result;
        Query& rows = main().mainQuery();
        for (int r = 0; r < rows.rowCount(); ++r)
            result << rows.value(r, rows.columnIndex(QStringLiteral("NAM")));
        return result;
    }
    ProgramFixture program;
};

TEST_F(WayBack, UndoSitsAtTheEndOfTheDiscMenuAndWaitsForAChange)
{
    const QList<QAction*> items = main().discMenu->actions();
    // The separator is looked up at size - 2, which needs at least two items.
    ASSERT_GE(items.size(), 2);
    EXPECT_EQ(items.last(), main().undoItem);
    EXPECT_TRUE(items[items.size() - 2]->isSeparator());
    EXPECT_EQ(menu_letters::caption(main().undoItem), QStringLiteral("Отменить"));
    EXPECT_EQ(main().undoItem->statusTip(), QStringLiteral("Отменить последнее изменение"));
    EXPECT_EQ(main().undoItem->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));
    EXPECT_FALSE(main().undoItem->isEnabled());

    const QList<QAction*> file = main().fileMenu->actions();
    const qsizetype print = file.indexOf(main().printItem);
    // indexOf gives -1 for a missing item, and print + 1 would then point at the first entry of
    // the menu. value() returns a null pointer past the end, so a print item standing last fails
    // the comparison instead of reading out of range.
    ASSERT_GE(print, 0);
    EXPECT_EQ(file.value(print + 1), main().restoreItem);
    EXPECT_EQ(menu_letters::caption(main().restoreItem), QStringLiteral("Восстановить..."));
    EXPECT_EQ(main().restoreItem->statusTip(),
              QStringLiteral("Вернуть базу данных к сохранённой копии"));
    EXPECT_TRUE(main().restoreItem->isEnabled());
}

TEST_F(WayBack, ADeleteAsksWithNoFocusedAndCtrlZBringsTheDiscBackExactly)
{
    const QByteArray before = bytesOf(dir() + QStringLiteral("discs.dbf"));
    // Records are counted from 1 here, while titles() counts its rows from 0.
    main().mainQuery().moveTo(1); // Doom, with its comment
    program.prompter.answer(Answer::Yes);
    main().deleteItemClick();
    ASSERT_NE(program.prompter.lastMessage(), nullptr);
    EXPECT_EQ(program.prompter.lastMessage()->text, QStringLiteral("Удалить выделенный диск?"));
    EXPECT_EQ(program.prompter.lastMessage()->buttons, MessageButtons::YesNoDefaultNo);
    EXPECT_FALSE(titles().contains(QStringLiteral("Doom")));
    EXPECT_TRUE(main().undoItem->isEnabled());

    main().undoItem->trigger();

    EXPECT_TRUE(titles().contains(QStringLiteral("Doom")));
    // Equal bytes mean that the record is back in its own place with its old content; a disc added
    // anew at the end would give a different file.
    EXPECT_EQ(bytesOf(dir() + QStringLiteral("discs.dbf")), before);
    EXPECT_EQ(main().panelText(0), QStringLiteral("Отменено: удаление диска «Doom»"));
    EXPECT_FALSE(main().undoItem->isEnabled());
}

TEST_F(WayBack, AClearAsksWithNoFocusedAndIsUndoneWhole)
{
    const QByteArray before = bytesOf(dir() + QStringLiteral("discs.dbf"));
    // The whole list is kept, so the comparison after the undo covers the order of the rows as
    // well as their titles.
    const QStringList shown = titles();
    program.prompter.answer(Answer::Yes);
    main().clearItemClick();
    const std::vector<Asked>& asked = program.prompter.asked();
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.front().text, QStringLiteral("Вы действительно хотите очистить базу данных?"));
    EXPECT_EQ(asked.front().buttons, MessageButtons::YesNoDefaultNo);
    EXPECT_TRUE(titles().isEmpty());

    main().undoItemClick();

    EXPECT_EQ(titles(), shown);
    EXPECT_EQ(bytesOf(dir() + QStringLiteral("discs.dbf")), before);
    EXPECT_EQ(main().panelText(0), QStringLiteral("Отменено: очистка базы данных"));
}

TEST_F(WayBack, RestoreListsTheKeptCopiesAndPutsTheChosenOneBack)
{
    const kept_copies::Place place = kept_copies::configuredPlace(program.folder.settings());
    // The copies must lie outside the catalogue's folder, and the test goes no further if the
    // configured place is inside it.
    ASSERT_FALSE(place.root.startsWith(dir()));
    kept_copies::keep(place, dir(), QStringLiteral("discs.dbf"), kept_copies::Reason::Pack, 3,
                      QDateTime(QDate(2020, 12, 1), QTime(9, 30)),
                      kept_copies::Afterwards::WrittenInPlace);
    const QStringList shown = titles();
    // The clear gives the restore something to repair: without it the titles would match even if
    // nothing had been copied back.
    program.prompter.answer(Answer::Yes);
    main().clearItemClick();
    ASSERT_TRUE(titles().isEmpty());

    whenModal([](QWidget* dialog) {
        auto* restore = qobject_cast<Trestore*>(dialog);
        ASSERT_NE(restore, nullptr);
        // Only the copy made by hand is listed, so the clear has added none. The row reflects the
        // arguments given to keep(): the fixed time, Reason::Pack as «перед упаковкой» and 3 as «3
        // диска».
        ASSERT_EQ(restore->copies->topLevelItemCount(), 1);
        EXPECT_EQ(restore->copies->topLevelItem(0)->text(0), QStringLiteral("01.12.2020 09:30:00"));
        EXPECT_EQ(restore->copies->topLevelItem(0)->text(1), QStringLiteral("перед упаковкой"));
        EXPECT_EQ(restore->copies->topLevelItem(0)->text(2), QStringLiteral("3 диска"));
        // The test selects no row, so the dialog itself has to open with its only copy chosen.
        restore->restorebtnClick();
    });
    main().restoreItemClick();

    EXPECT_EQ(titles(), shown);
    EXPECT_EQ(main().panelText(0),
              QStringLiteral("База данных восстановлена из копии от 01.12.2020 09:30"));
    // The cleared state was kept before the copy came back.
    const auto copies = kept_copies::list(place.root, dir(), QStringLiteral("discs.dbf"));
    // The newest copy comes first: the one just made by the restore, with 0 discs, stands before
    // the one dated 2020.
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(copies[0].reason, kept_copies::Reason::Restore);
    EXPECT_EQ(copies[0].discs, 0);
    // The restore replaced the table that the clear had emptied, so undoing that clear is no
    // longer offered.
    EXPECT_FALSE(main().undoItem->isEnabled());
}

} // namespace
