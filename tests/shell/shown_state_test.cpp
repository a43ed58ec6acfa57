// SPDX-License-Identifier: GPL-3.0-or-later
// What the main window shows of its state (the note in panel 0, the filter
// in panel 1, the sort mark in the header, the ticks of the menus) agrees
// with the catalogue and the rows after every command, without waiting for
// the pointer to move.

#include <QAction>
#include <QDialog>
#include <QFile>
#include <gtest/gtest.h>

#include "shell/HandedFiles.h"
#include "shell/Tmain.h"
#include "shell/Tstart.h"
#include "store/SettingsKeys.h"
#include "support/ProgramFixture.h"
#include "ui/PanelButton.h"
#include "view/ViewFixture.h"

using namespace korvel;
using namespace korvel::test;

namespace {

const QString LoadedNote = QStringLiteral("Загружена база данных: ");

const DiscRow Word{QStringLiteral("Word"),
                   QStringLiteral("Софт"),
                   QStringLiteral("Офис"),
                   QStringLiteral("Я"),
                   QStringLiteral("Я"),
                   {},
                   {},
                   {}};
const DiscRow Doom{QStringLiteral("Doom"),
                   QStringLiteral("Игры"),
                   QStringLiteral("Шутер"),
                   QStringLiteral("Я"),
                   QStringLiteral("Я"),
                   {},
                   {},
                   {}};

void answerTheNameQuestion()
{
    whenModal([](QWidget* dialog) {
        auto* start = qobject_cast<Tstart*>(dialog);
        ASSERT_NE(start, nullptr);
        start->Edit1->setText(QStringLiteral("Анна"));
        start->okbtn->click();
    });
}

QString panelZero(ProgramFixture& program)
{
    return program.main().panelText(0);
}

} // namespace

// «Загрузить» after a first start, and after a start whose remembered
// catalogue is gone: the note names the catalogue as soon as it opens.
TEST(ShownState, OpeningACatalogueFromTheMenuNamesItInPanelZeroAtOnce)
{
    for (const bool firstRun : {true, false}) {
        SCOPED_TRACE(firstRun ? "first run" : "remembered catalogue missing");
        ProgramFixture program;
        program.folder.createCatalogue(QStringLiteral("discs.dbf"), {Word, Doom});
        if (firstRun) {
            answerTheNameQuestion();
        } else {
            program.folder.useCatalogue(QStringLiteral("gone.dbf"), QStringLiteral("Анна"));
        }
        program.start();
        ASSERT_FALSE(program.state.loaded());
        const QString before = panelZero(program);
        ASSERT_TRUE(before.startsWith(QStringLiteral("База данных не"))) << before.toStdString();

        program.prompter.openFile(program.folder.catalogueDir() + QStringLiteral("discs.dbf"));
        program.main().loadItem->trigger();

        EXPECT_EQ(program.main().mainQuery().rowCount(), 2);
        EXPECT_EQ(panelZero(program), LoadedNote + program.folder.catalogueDir() +
                                          QStringLiteral("discs.dbf   Текущий пользователь: Анна"));
    }
}

// A catalogue named on the command line whose name has a blank: the rename is
// accepted and the note names the renamed catalogue at once.
TEST(ShownState, ANamedCatalogueRenamedOnOpeningIsNamedInPanelZeroAtOnce)
{
    for (const bool firstRun : {true, false}) {
        SCOPED_TRACE(firstRun ? "first run" : "remembered catalogue missing");
        ProgramFixture program;
        // As a browser saves a second download of the same name.
        program.folder.createCatalogue(QStringLiteral("discs.dbf"), {Word, Doom});
        const QString dir = program.folder.catalogueDir();
        for (const char* extension : {".dbf", ".dbt"})
            ASSERT_TRUE(
                QFile::rename(dir + QStringLiteral("discs") + QLatin1String(extension),
                              dir + QStringLiteral("discs (1)") + QLatin1String(extension)));
        if (firstRun)
            answerTheNameQuestion();
        else
            program.folder.useCatalogue(QStringLiteral("gone.dbf"), QStringLiteral("Анна"));
        program.prompter.answer(Answer::Yes); // rename «discs (1).dbf»
        program.createWindows();
        HandedFiles handed(program.main());
        handed.handAtStart(program.folder.catalogueDir() + QStringLiteral("discs (1).dbf"));
        program.start();
        ASSERT_TRUE(waitUntil([&] { return handed.pending() == 0; }));

        EXPECT_EQ(program.main().mainQuery().rowCount(), 2);
        EXPECT_EQ(panelZero(program),
                  LoadedNote + program.folder.catalogueDir() +
                      QStringLiteral("discs_(1).dbf   Текущий пользователь: Анна"));
    }
}

namespace {

class ShownView : public ViewFixture
{
protected:
    QString loadedNote()
    {
        return LoadedNote + program.folder.catalogueDir() +
               QStringLiteral("discs.dbf   Текущий пользователь: Я");
    }
    // Runs command; the dialog it opens is closed as its «Назад» would close it.
    void runAndClose(QAction* command)
    {
        bool seen = false;
        whenModal([&](QWidget* dialog) {
            seen = true;
            auto* modal = qobject_cast<QDialog*>(dialog);
            ASSERT_NE(modal, nullptr);
            modal->reject();
        });
        command->trigger();
        EXPECT_TRUE(seen);
    }
};

} // namespace

// A dialog's hint in panel 0 ends with the dialog, whichever way it closes:
// the next dialog (the export's file dialog here) finds the catalogue's note.
TEST_F(ShownView, AHintEndsWithItsDialog)
{
    ASSERT_EQ(main().panelText(0), loadedNote());
    const std::initializer_list<QAction*> commands{filterAction(main(), FilterItem::ChooseOwner),
                                                   main().addItem,
                                                   main().editItem,
                                                   main().giveItem,
                                                   main().hotkeysItem,
                                                   main().aboutItem};
    for (QAction* command : commands) {
        SCOPED_TRACE(command->objectName().toStdString());
        runAndClose(command);
        EXPECT_EQ(main().panelText(0), loadedNote());
    }
}

// «Сохранить как» and «Загрузить» show every disc of the catalogue in file
// order: no sort mark stays in the header and no menu keeps a tick.
TEST_F(ShownView, ACommandThatShowsAllDiscsClearsTheSortAndTheFilterItShowedBefore)
{
    enum class Command { SaveAs, Load };
    for (const Command command : {Command::SaveAs, Command::Load}) {
        SCOPED_TRACE(command == Command::SaveAs ? "save as" : "load");
        sortAction(main(), SortItem::ByTitle)->trigger();
        filterAction(main(), FilterItem::OwnDiscs)->trigger();
        ASSERT_EQ(shownTitles(), (QStringList{"мастер", "Doom"}));
        ASSERT_TRUE(headerTitles()[1].endsWith(QStringLiteral(" *")));

        if (command == Command::SaveAs) {
            program.prompter.saveFile(program.folder.catalogueDir() + QStringLiteral("copy.dbf"));
            main().saveAsItem->trigger();
        } else {
            program.prompter.openFile(program.folder.catalogueDir() + QStringLiteral("discs.dbf"));
            main().loadItem->trigger();
        }

        ASSERT_FALSE(program.ended());
        EXPECT_EQ(shownTitles(),
                  (QStringList{"Мафия", "Doom", "Word", "Матрица", "Марс", "мастер"}));
        const QStringList titles = headerTitles();
        for (int column = 0; column < schema::GridColumnCount; ++column)
            EXPECT_EQ(titles[column], plainTitles()[column]) << column;
        for (const SortItemInfo& row : sortItems())
            EXPECT_FALSE(sortAction(main(), row.item)->isChecked()) << row.designerName;
        for (const FilterItemInfo& row : filterItems())
            EXPECT_FALSE(filterAction(main(), row.item)->isChecked()) << row.designerName;
        EXPECT_EQ(main().panelText(1), QStringLiteral("Все диски"));
        // The next sort starts from the shown state: it sorts, not unsorts.
        sortAction(main(), SortItem::ByTitle)->trigger();
        EXPECT_TRUE(sortAction(main(), SortItem::ByTitle)->isChecked());
        EXPECT_TRUE(headerTitles()[1].endsWith(QStringLiteral(" *")));
        EXPECT_EQ(shownTitles().size(), 6);
        main().cancelSortItem->trigger();
    }
}

// Commands that run the view again with its filter (the clear, the options'
// new activation) leave panel 1 naming that filter, as its tick does.
TEST_F(ShownView, ACommandThatKeepsTheFilterKeepsItsCaption)
{
    enum class Command { Activation, Clear };
    for (const Command command : {Command::Activation, Command::Clear}) {
        SCOPED_TRACE(command == Command::Clear ? "clear" : "activation");
        filterAction(main(), FilterItem::Games)->trigger();
        ASSERT_EQ(main().panelText(1), QStringLiteral("Игровые диски"));
        if (command == Command::Clear) {
            program.prompter.answer(Answer::Yes);
            main().clearItem->trigger();
        } else {
            main().ActivationSequence();
        }
        EXPECT_TRUE(filterAction(main(), FilterItem::Games)->isChecked());
        EXPECT_EQ(main().panelText(1), QStringLiteral("Игровые диски"));
    }
}
