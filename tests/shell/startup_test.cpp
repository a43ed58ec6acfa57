// SPDX-License-Identifier: GPL-3.0-or-later
// The first activation of the main window: first run, a stored catalogue that
// cannot be found, one that fails to open, one that opens, and the reminder.

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <functional>
#include <gtest/gtest.h>
#include <map>

#include "shell/Tmain.h"
#include "shell/Tstart.h"
#include "store/BuildSettings.h"
#include "store/SettingsKeys.h"
#include "store/engine/FileSystem.h"
#include "store/engine/ShortDate.h"
#include "support/MailDraft.h"
#include "support/ProgramFixture.h"
#include "ui/PanelButton.h"

using namespace korvel;
using namespace korvel::test;

namespace {

// Starts the program in a temporary folder and checks what the user is left with: the messages,
// the status bar, the commands that can be chosen and the settings on disk. A test first fills the
// folder and queues the answers or the dialog handler it needs, because start() runs the whole
// activation, questions included, before it returns. The prompter records what was asked and the
// program state tells how the catalogue search ended. The helpers turn the menus, the pop-up and
// the tool bar into sorted lists of names, so one exact comparison shows both a command wrongly on
// and one wrongly off.
const QString NotFoundText = QStringLiteral(
    "Error 3215 @ MainActivate - Ошибка загрузки БД! База данных не найдена или в \rini-файле "
    "программы содержится неверная информация. Создайте или загрузите БД.");

// Every command the window offers as the user finds it: "menu › item" for the
// menu bar (with sub-menus) and the grid's pop-up, "панель › tip" for the tool
// bar, and whether it can be chosen.
std::map<QString, bool> offeredCommands(Tmain& m)
{
    // Keyed by the full path, so two actions with the same caption in the same place would share
    // one entry, and the later one would win.
    std::map<QString, bool> offered;
    // A std::function and not auto, because the lambda calls itself by name to go down into
    // sub-menus. It captures itself by reference, which holds as long as it is used only inside
    // this function.
    const std::function<void(const QString&, const QList<QAction*>&)> walk =
        [&](const QString& place, const QList<QAction*>& actions) {
            for (QAction* action : actions) {
                // For an action, isVisible() is its own setting and not whether it is on the
                // screen now, so the walk also works on a window that has not been shown.
                if (action->isSeparator() || !action->isVisible())
                    continue;
                // The ampersand only marks the access key: "&Файл" would be listed as "Файл", so
                // moving the key to another letter does not break the expected names.
                const QString caption = QString(action->text()).remove(QLatin1Char('&'));
                // An action with a menu is not recorded as a command; its caption joins the path
                // instead, which gives names such as "Файл › Выход".
                if (action->menu())
                    walk(place + caption + QStringLiteral(" › "), action->menu()->actions());
                else
                    offered[place + caption] = action->isEnabled();
            }
        };
    // The menu bar starts from an empty path, while the pop-up and the tool bar get a prefix.
    // Without it the same caption in two places would overwrite one entry: "Файл › Выход" and
    // "панель › Выход" have to stay apart.
    walk(QString(), m.menuBar()->actions());
    walk(QStringLiteral("всплывающее › "), m.gridMenu->actions());
    for (QAction* action : m.toolBar->actions()) {
        // The search field sits in the tool bar as an action too. It is left out here, so the
        // expected lists need not name it.
        if (!action->isSeparator() && action != m.searchFieldAction)
            offered[QStringLiteral("панель › ") + action->toolTip()] = action->isEnabled();
    }
    return offered;
}

QStringList commandsThat(Tmain& m, bool enabled)
{
    QStringList names;
    for (const auto& [name, on] : offeredCommands(m)) {
        if (on == enabled)
            names << name;
    }
    // Comparing string lists also compares their order, so this list and the expected one are both
    // put in the same sorted order.
    names.sort();
    return names;
}

// Without a catalogue the user can make or load one, end, and read the help:
// nothing else in the menus, the pop-up or the tool bar can be chosen. With
// one, everything can, but undo, which waits for a change to take back.
void expectCatalogueCommands(Tmain& m, bool enabled)
{
    // The list of disabled commands must equal this one entry, so the check fails if another
    // command stayed off and also if undo is already on. It therefore holds only before the first
    // change to the catalogue.
    if (enabled) {
        const QStringList off = commandsThat(m, false);
        EXPECT_EQ(off, QStringList{QStringLiteral("Диск › Отменить")})
            << off.join(QStringLiteral(", ")).toStdString();
        return;
    }
    // Loading appears twice under different names, as "Загрузить" in the menu and by its tip
    // "Открыть базу" in the tool bar. A new command that works without a catalogue has to be added
    // here.
    QStringList withoutCatalogue{
        QStringLiteral("? › Горячие клавиши"),  QStringLiteral("? › О программе"),
        QStringLiteral("? › Поиск обновлений"), QStringLiteral("? › Сайт Korvel"),
        QStringLiteral("? › Справка"),          QStringLiteral("Файл › Выход"),
        QStringLiteral("Файл › Загрузить"),     QStringLiteral("Файл › Создать"),
        QStringLiteral("панель › Выход"),       QStringLiteral("панель › Открыть базу")};
    withoutCatalogue.sort();
    const QStringList on = commandsThat(m, true);
    EXPECT_EQ(on, withoutCatalogue) << on.join(QStringLiteral(", ")).toStdString();
    // The walk sees the catalogue's commands too, so that the list above is not
    // all there is.
    EXPECT_GE(commandsThat(m, false).size(), 50);
}

// The seventh value is the return date. The fixture's today is 15 May 2024, so a disc due on 1
// June is lent but not overdue, and start-up has no reason to ask the reminder. An earlier date
// here would bring up a question that the tests using these rows do not answer.
std::vector<DiscRow> twoDiscs()
{
    return {{QStringLiteral("Doom"),
             QStringLiteral("Игры"),
             QStringLiteral("Шутер"),
             QStringLiteral("Я"),
             QStringLiteral("Я"),
             QDate(2024, 5, 1),
             {},
             {}},
            {QStringLiteral("Abba Gold"), QStringLiteral("Аудио CD"), QStringLiteral("Поп"),
             QStringLiteral("Я"), QStringLiteral("Борис"), QDate(2024, 5, 2), QDate(2024, 6, 1),
             QStringLiteral("подарок")}};
}

} // namespace

TEST(Startup, FirstRunExplainsAsksForTheNameAndLeavesCommandsOff)
{
    ProgramFixture program;
    // Set before start(), which does not return while the dialog is open: the handler is what
    // fills it in and closes it.
    whenModal([&](QWidget* dialog) {
        auto* start = qobject_cast<Tstart*>(dialog);
        ASSERT_NE(start, nullptr);
        // Read while the dialog is still open, since this hint belongs to the moment when the name
        // is asked for.
        EXPECT_EQ(program.main().panelText(0),
                  QStringLiteral("Ваше имя необходимо для того, чтобы программа могла определять "
                                 "хозяина и показывать \"свои диски\""));
        start->Edit1->setText(QStringLiteral("Анна"));
        start->okbtn->click();
    });
    program.start();

    // Exactly one message: a first run gets the hint and not error 3215 as well.
    ASSERT_EQ(program.prompter.asked().size(), 1u);
    const Asked& hint = program.prompter.asked()[0];
    EXPECT_EQ(hint.caption, QStringLiteral("Подсказка"));
    EXPECT_EQ(hint.icon, MessageIcon::Information);
    EXPECT_EQ(hint.text,
              QStringLiteral("Файл конфигурации не найден...\rПохоже, что это первый запуск "
                             "программы.\rДля создания и загрузки базы данных используйте меню "
                             "\"Файл\".\rНа строке состояния (внизу) будут отображаться краткие "
                             "подсказки."));
    EXPECT_FALSE(program.state.loaded());
    // NoneLoaded is kept apart from NotFound, which is the result when settings exist but lead to
    // no usable catalogue.
    EXPECT_EQ(program.state.catalogue, CatalogueState::NoneLoaded);
    EXPECT_FALSE(program.ended());
    expectCatalogueCommands(program.main(), false);
    EXPECT_EQ(program.folder.settings().readText(settings::Owner, QString()),
              QStringLiteral("Анна"));
}

TEST(Startup, FirstRunExitButtonEndsAtOnceAndWritesNothing)
{
    ProgramFixture program;
    whenModal([](QWidget* dialog) { qobject_cast<Tstart*>(dialog)->closebtn->click(); });
    program.start();

    EXPECT_TRUE(program.ended());
    EXPECT_FALSE(program.folder.hasSettings()); // the next start is a first run again
    EXPECT_TRUE(program.pause.waits.empty());   // no exit splash
}

// prepare runs on a fresh folder before start-up. name becomes part of the test's name, so it must
// be unique and made of letters, digits or underscores only.
struct NotFoundCase
{
    const char* name;
    std::function<void(TempProgramFolder&)> prepare;
};

// A good catalogue, named in base.ini by a file name that start-up must refuse.
std::function<void(TempProgramFolder&)> storedUnder(const QString& fileName)
{
    // The file name is captured by value because the function runs later, when the argument it was
    // made from is gone.
    return [fileName](TempProgramFolder& f) {
        f.createCatalogue(QStringLiteral("discs.dbf"));
        // The file really exists under the refused name, so with "my discs.dbf" error 3215 can
        // come only from the blank and not from a missing file.
        QFile::copy(f.catalogueDir() + QStringLiteral("discs.dbf"), f.catalogueDir() + fileName);
        f.useCatalogue(fileName);
    };
}

class StartupNotFound : public ::testing::TestWithParam<NotFoundCase>
{
};

TEST_P(StartupNotFound, Shows3215AndStaysOpenWithoutCatalogue)
{
    ProgramFixture program;
    GetParam().prepare(program.folder);
    program.start();

    // ASSERT and not EXPECT, because the lines below dereference lastMessage(), which needs a
    // message to be there.
    ASSERT_EQ(program.prompter.messageTexts(), QStringList{NotFoundText});
    EXPECT_EQ(program.prompter.lastMessage()->caption, QStringLiteral("Ошибка"));
    EXPECT_EQ(program.prompter.lastMessage()->icon, MessageIcon::Warning);
    EXPECT_FALSE(program.ended());
    EXPECT_FALSE(program.state.loaded());
    EXPECT_EQ(program.state.catalogue, CatalogueState::NotFound);
    expectCatalogueCommands(program.main(), false);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, StartupNotFound,
    ::testing::Values(
        NotFoundCase{"OnlyTheName",
                     [](TempProgramFolder& f) {
                         // Writing only the owner creates the settings file, so this start is no
                         // longer a first run, yet no catalogue is named in it.
                         f.settings().writeText(settings::Owner, QStringLiteral("Я"));
                     }},
        NotFoundCase{"BlankInTheFileName", storedUnder(QStringLiteral("my discs.dbf"))},
        NotFoundCase{"TabInTheFileName", storedUnder(QStringLiteral("my\tdiscs.dbf"))},
        NotFoundCase{"MissingFile",
                     [](TempProgramFolder& f) { f.useCatalogue(QStringLiteral("gone.dbf")); }},
        NotFoundCase{"EmptyBaseFile",
                     [](TempProgramFolder& f) {
                         // A good catalogue lies in the folder but is not named: start-up must not
                         // pick it up by itself.
                         f.createCatalogue(QStringLiteral("discs.dbf"));
                         f.useCatalogue(QString());
                     }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Startup, StoredCatalogueOpensWithCommandsOnAndTheSummaryInTheStatusBar)
{
    ProgramFixture program;
    program.folder.createCatalogue(QStringLiteral("discs.dbf"), twoDiscs());
    program.folder.useCatalogue(QStringLiteral("discs.dbf"), QStringLiteral("Я"));
    program.start();

    Tmain& m = program.main();
    EXPECT_TRUE(program.prompter.asked().empty());
    EXPECT_TRUE(program.state.loaded());
    EXPECT_EQ(program.state.catalogue, CatalogueState::Open);
    EXPECT_EQ(m.panelText(1), QStringLiteral("Все диски"));
    // Done means that the step has had its turn in this run. The reminder counts as done although
    // nothing was asked, because no disc was overdue.
    EXPECT_EQ(program.state.UpgradePending, OncePerRun::Done);
    EXPECT_EQ(program.state.ReminderPending, OncePerRun::Done);
    expectCatalogueCommands(m, true);
    EXPECT_EQ(m.panelText(0), QStringLiteral("Загружена база данных: ") +
                                  program.folder.catalogueDir() +
                                  QStringLiteral("discs.dbf   Текущий пользователь: Я"));
    EXPECT_EQ(m.panelText(1), QStringLiteral("Все диски"));
    EXPECT_EQ(m.panelText(2), QStringLiteral("Количество дисков: 2"));
    EXPECT_EQ(m.mainQuery().rowCount(), 2);
    EXPECT_EQ(m.windowState() & Qt::WindowMaximized, 0);
}

TEST(Startup, ModeOtherThanWindowedMaximizesAndDoubleClickFollowsTheSetting)
{
    ProgramFixture program;
    program.folder.createCatalogue(QStringLiteral("discs.dbf"), twoDiscs());
    program.folder.useCatalogue(QStringLiteral("discs.dbf"));
    program.folder.settings().writeText(settings::Mode, QStringLiteral("fullscreen"));
    program.folder.settings().writeText(settings::OnDblClick, QStringLiteral("comment"));
    program.start();

    Tmain& m = program.main();
    // The stored word is "fullscreen", but what is expected is a maximized window, not Qt's
    // full-screen state.
    EXPECT_TRUE(m.windowState() & Qt::WindowMaximized);
    EXPECT_FALSE(m.doubleClickEdits());
    // The same setting also moves the pop-up's default item, so the menu agrees with what a double
    // click does.
    EXPECT_EQ(m.gridMenu->defaultAction(), m.commentPopupItem);
}

// A colour or font text that does not convert is reported once, in Russian and
// by its key, and its default applies; the catalogue opens and stays remembered.
TEST(Startup, BadAppearanceTextIsReportedOnceByItsKeyAndItsDefaultApplies)
{
    ProgramFixture program;
    program.folder.createCatalogue(QStringLiteral("discs.dbf"), twoDiscs());
    program.folder.useCatalogue(QStringLiteral("discs.dbf"));
    // The variable has the name of the namespace, but before :: only namespaces, types and
    // templates are looked up, so settings::Color still finds the key.
    SettingsFile settings = program.folder.settings();
    settings.writeText(settings::Color, QStringLiteral("custom"));
    settings.writeText(settings::ColorTable, QStringLiteral("notacolour"));
    // A colour that does convert: it must add no third message to the two expected below.
    settings.writeText(settings::ColorStatusBar, QStringLiteral("clRed"));
    settings.writeText(settings::TableFont, QStringLiteral("x|-11|Verdana|0|96|8|nnnnn"));
    program.start();

    EXPECT_FALSE(program.ended());
    EXPECT_TRUE(program.state.loaded());
    EXPECT_EQ(program.main().mainQuery().rowCount(), 2);
    EXPECT_EQ(program.folder.settings().readText(settings::BaseFile, QStringLiteral("<none>")),
              QStringLiteral("discs.dbf"));
    QStringList messages = program.prompter.messageTexts();
    ASSERT_EQ(messages.size(), 2) << messages.join("|").toStdString();
    EXPECT_TRUE(messages[0].contains(QStringLiteral("«Table Font»"))) << messages[0].toStdString();
    EXPECT_TRUE(messages[1].contains(QStringLiteral("«Color Table»"))) << messages[1].toStdString();
    EXPECT_TRUE(messages[1].contains(QStringLiteral("notacolour")));
    for (const QString& text : messages) {
        EXPECT_FALSE(text.contains(QStringLiteral("valid"))) << text.toStdString();
        // "Error 32" is the start of both 3204 and 3215, so this rules out either catalogue error.
        EXPECT_FALSE(text.contains(QStringLiteral("Error 32"))) << text.toStdString();
    }
    EXPECT_EQ(program.folder.settings().read(settings::ColorTable),
              QStringLiteral("notacolour")); // the file is not changed

    // A later activation (the options dialog re-applies the settings) says nothing new.
    program.main().ActivationSequence();
    EXPECT_EQ(program.prompter.messageTexts(), messages);
    EXPECT_FALSE(program.ended());
}

// A catalogue another program holds locked cannot be opened: error 3204.
// (A damaged one opens for what is sound in it instead: see
// damaged_catalogue_window_test.cpp.)
TEST(Startup, CatalogueThatFailsToOpenShows3204ForgetsItAndEnds)
{
    for (const bool report : {true, false}) {
        SCOPED_TRACE(report ? "report" : "no report");
        ProgramFixture program;
        program.folder.createCatalogue(QStringLiteral("discs.dbf"));
        program.folder.useCatalogue(QStringLiteral("discs.dbf"));
        RealFileSystem files;
        // The lock is kept in a variable so that it lasts through start(). Declared after program,
        // it is destroyed before the folder that holds the file.
        const auto held = files.lock(program.folder.catalogueDir() + QStringLiteral("discs.dbf"),
                                     LockMode::Exclusive);
        // The rebuild at start may report its own error first; answer both alike.
        program.prompter.allowErrors(true);
        const Answer answer = report ? Answer::Yes : Answer::No;
        // One or two questions may come, so two equal answers are queued, and only the last
        // message is checked for 3204.
        program.prompter.answer(answer).answer(answer);
        program.start();

        const QStringList texts = program.prompter.messageTexts();
        ASSERT_FALSE(texts.isEmpty());
        EXPECT_TRUE(texts.last().startsWith(
            QStringLiteral("Error 3204 @ MainActivate - Ошибка загрузки БД!")));
        EXPECT_TRUE(program.ended());
        // The fallback "?" would show if the key were missing, so the entry must still be there,
        // but empty.
        EXPECT_EQ(program.folder.settings().readText(settings::BaseFile, QStringLiteral("?")),
                  QString());
        bool mailed = false;
        // Other addresses may have been opened too, for instance by the rebuild's own report, so
        // one match is enough for Yes, and for No there must be none.
        for (const QUrl& url : program.urls.urls)
            mailed |= mailDraftOf(url) == MailDraft{QStringLiteral("mailto"), build::supportMail(),
                                                    QStringLiteral("KORVEL ERROR 3204")};
        EXPECT_EQ(mailed, report);
        EXPECT_TRUE(program.pause.waits.empty());
    }
}

namespace {

// Against today, 15 May 2024, only "Late" is overdue: it was due on the 14th. "Due today" sits on
// the border and does not count, and "Home" has no return date.
std::vector<DiscRow> oneOverdue()
{
    return {{QStringLiteral("Late"),
             QStringLiteral("Игры"),
             {},
             QStringLiteral("Я"),
             QStringLiteral("Борис"),
             QDate(2024, 4, 1),
             QDate(2024, 5, 14),
             {}},
            {QStringLiteral("Due today"),
             QStringLiteral("Софт"),
             {},
             QStringLiteral("Я"),
             QStringLiteral("Борис"),
             QDate(2024, 4, 1),
             QDate(2024, 5, 15),
             {}},
            {QStringLiteral("Home"),
             QStringLiteral("Видео"),
             {},
             QStringLiteral("Я"),
             QStringLiteral("Я"),
             QDate(2024, 4, 1),
             {},
             {}}};
}

const QString ReminderText = QStringLiteral(
    "Внимание! В базе данных обнаружены не возвращенные вовремя диски!\rПоказать список этих "
    "дисков?");

} // namespace

TEST(Reminder, AskedOnceAndYesShowsTheOverdueDiscs)
{
    ProgramFixture program;
    program.folder.createCatalogue(QStringLiteral("discs.dbf"), oneOverdue());
    program.folder.useCatalogue(QStringLiteral("discs.dbf"));
    program.prompter.answer(Answer::Yes);
    program.start();

    ASSERT_EQ(program.prompter.messageTexts(), QStringList{ReminderText});
    // The assertion above guarantees a message, so the pointer may be dereferenced.
    const Asked& asked = *program.prompter.lastMessage();
    EXPECT_EQ(asked.caption, QStringLiteral("Напоминание"));
    EXPECT_EQ(asked.icon, MessageIcon::Question);
    EXPECT_EQ(asked.buttons, MessageButtons::YesNo);
    // Pins the date on which the row counts rest: if the fixture's clock moved, this line would
    // show why they changed.
    EXPECT_EQ(program.state.TodayText, ShortDate::toText(QDate(2024, 5, 15)));
    Tmain& m = program.main();
    EXPECT_TRUE(filterAction(m, FilterItem::Overdue)->isChecked());
    EXPECT_EQ(m.panelText(1), QStringLiteral("Просроченные диски"));
    EXPECT_EQ(m.mainQuery().rowCount(), 1); // strictly before today
    EXPECT_EQ(m.panelText(1), QStringLiteral("Просроченные диски"));

    // A later activation (the options dialog's) never asks again.
    m.ActivationSequence();
    EXPECT_EQ(program.prompter.messageTexts().size(), 1);
}

TEST(Reminder, NoLeavesTheWholeList)
{
    ProgramFixture program;
    program.folder.createCatalogue(QStringLiteral("discs.dbf"), oneOverdue());
    program.folder.useCatalogue(QStringLiteral("discs.dbf"));
    program.prompter.answer(Answer::No);
    program.start();

    EXPECT_EQ(program.prompter.messageTexts(), QStringList{ReminderText});
    EXPECT_FALSE(filterAction(program.main(), FilterItem::Overdue)->isChecked());
    // All three rows, the overdue one among them: No leaves the filter as it was.
    EXPECT_EQ(program.main().mainQuery().rowCount(), 3);
}

TEST(Reminder, NotAskedWhenSwitchedOffOrNothingIsOverdue)
{
    {
        ProgramFixture program; // an unexpected question fails the test
        program.folder.createCatalogue(QStringLiteral("discs.dbf"), oneOverdue());
        program.folder.useCatalogue(QStringLiteral("discs.dbf"));
        // With false stored here the question is not asked, although "Late" is overdue on the
        // fixture's date.
        program.folder.settings().writeSwitch(settings::RememberOnDateOff, false);
        program.start();
        EXPECT_TRUE(program.prompter.asked().empty());
        // Still Pending: with the reminder switched off its turn is not used up. In the second
        // block it is Done, because the check was made and found nothing.
        EXPECT_EQ(program.state.ReminderPending, OncePerRun::Pending);
    }
    {
        ProgramFixture program;
        // Set before start(), which compares the dates. On 14 May the disc due that day is not yet
        // late, since only earlier dates count.
        program.clock.setToday(QDate(2024, 5, 14)); // the earliest return date is today
        program.folder.createCatalogue(QStringLiteral("discs.dbf"), oneOverdue());
        program.folder.useCatalogue(QStringLiteral("discs.dbf"));
        program.start();
        EXPECT_TRUE(program.prompter.asked().empty());
        EXPECT_EQ(program.state.ReminderPending, OncePerRun::Done);
    }
}

// The windows are created without start(), so no catalogue is open and the two methods alone
// decide what is on. Disabling comes first, so that enabling has something to switch back; undo
// has to stay off even then.
TEST(Startup, MenuDisableAndMenuEnableSwitchExactlyTheCatalogueCommands)
{
    ProgramFixture program;
    program.createWindows();
    Tmain& m = program.main();
    m.MenuDisable();
    expectCatalogueCommands(m, false);
    m.MenuEnable();
    expectCatalogueCommands(m, true);
}
