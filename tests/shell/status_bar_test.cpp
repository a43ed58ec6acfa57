// SPDX-License-Identifier: GPL-3.0-or-later
// The status bar refresh MM and the hints shown in panel 0.

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <gtest/gtest.h>

#include "prefs/MainWindowLook.h"
#include "shell/StatusPanels.h"
#include "shell/Tmain.h"
#include "shell/Tstart.h"
#include "store/SettingsKeys.h"
#include "support/ProgramFixture.h"
#include "ui/PanelButton.h"
#include "view/CatalogueGrid.h"

using namespace korvel;
using namespace korvel::test;

// Runs the program through ProgramFixture and checks what its three-panel status bar says. Panel 0
// normally carries a note made from the catalogue state, the folder and the user's name; a
// command's result or a menu hint covers that note for a while, and the tests follow how it comes
// back. They act through Tmain (MM, showResult, gridPointerMove, status tip events) and read the
// outcome with panelText. Tests that need only the windows call createWindows() and set the state
// by hand, while the others prepare folder and settings before start().
TEST(StatusBar, MMWritesPanelZeroByTheCatalogueState)
{
    ProgramFixture program;
    program.folder.settings().writeText(settings::Owner, QStringLiteral("Анна"));
    program.createWindows();
    Tmain& m = program.main();
    // No base file is set, so the Open text shows the folder alone. With a file open, the same
    // place holds folder and file name together, as in the create test further down.
    program.state.BaseDir = QStringLiteral("/discs/");

    const struct
    {
        CatalogueState state;
        QString text;
    } cases[] = {
        {CatalogueState::Open,
         QStringLiteral("Загружена база данных: /discs/   Текущий пользователь: Анна")},
        {CatalogueState::NoneLoaded,
         QStringLiteral("База данных не загружена. Используйте меню \"Файл\" для создания или "
                        "загрузки базы данных")},
        {CatalogueState::NotFound,
         QStringLiteral("База данных не найдена! Используйте меню \"Файл\" чтобы создать или "
                        "загрузить базу данных")},
    };
    // The state is put straight into program.state and no catalogue is opened, so MM alone has to
    // turn the value into the text. The three cases share one assertion, hence the number of the
    // state in its message.
    for (const auto& c : cases) {
        program.state.catalogue = c.state;
        m.MM();
        EXPECT_EQ(m.panelText(0), c.text) << static_cast<int>(c.state);
    }
    // No Base File leaves panel 2 alone.
    m.setPanelText(2, QStringLiteral("kept"));
    // The state is still NotFound from the last pass of the loop, so this refresh runs without an
    // open catalogue.
    m.MM();
    EXPECT_EQ(m.panelText(2), QStringLiteral("kept"));
}

// A command's result outlasts the command and its status refresh; the next
// pointer move over the grid gives panel 0 back to the catalogue's note.
TEST(StatusBar, ACommandsResultStaysUntilThePointerMoves)
{
    ProgramFixture program;
    program.startOnOneDisc();
    Tmain& m = program.main();
    // The folder differs from run to run, so the note is taken from the panel instead of being
    // spelled out. The check of its beginning makes sure that the final comparison is made against
    // the catalogue's note and not against some other text.
    const QString note = m.panelText(0);
    ASSERT_TRUE(note.startsWith(QStringLiteral("Загружена база данных: ")));
    m.showResult(QStringLiteral("Список дисков сохранён в файл /tmp/x.csv"));
    // Two separate refreshes run while the result is on show, and neither may write the
    // catalogue's note over it.
    m.showState();
    m.MM();
    EXPECT_EQ(m.panelText(0), QStringLiteral("Список дисков сохранён в файл /tmp/x.csv"));
    m.gridPointerMove();
    EXPECT_EQ(m.panelText(0), note);
}

TEST(StatusBar, HintCoversPanelZeroAndGivesItBack)
{
    ProgramFixture program;
    program.createWindows();
    Tmain& m = program.main();
    m.setPanelText(0, QStringLiteral("normal"));
    // This is the event Qt sends when an item with a status tip is highlighted. sendEvent delivers
    // it before returning, so the panel can be read on the next line without running the event
    // loop.
    QStatusTipEvent over(m.exitItem->statusTip());
    QApplication::sendEvent(&m, &over);
    EXPECT_EQ(m.panelText(0), QStringLiteral("Выйти из программы"));
    // Qt reports leaving an item with an empty tip. The text «normal» was set by hand and cannot
    // be worked out from the catalogue state, so getting it back shows that the covered text was
    // kept.
    QStatusTipEvent away{QString()};
    QApplication::sendEvent(&m, &away);
    EXPECT_EQ(m.panelText(0), QStringLiteral("normal"));
}

namespace {

// Gives the panel's rectangle in the coordinates of panelBar, so that edges of different panels
// can be compared. mapTo needs panelBar to be an ancestor of the label.
QRect inBar(const Tmain& m, int panel)
{
    QLabel* label = m.panel(panel);
    return QRect(label->mapTo(m.panelBar, QPoint(0, 0)), label->size());
}

// contentsRect leaves out the frame, but the label's margin still has to come off on both sides:
// contents 100 wide with a margin of 2 leave 96 for text.
int textRoom(const QLabel* label)
{
    return label->contentsRect().width() - 2 * label->margin();
}

} // namespace

// The three panels share the bar without overlapping, whatever the font: the
// count in panel 2 is always whole, panel 0 gives way with «…» and offers its
// whole text as a tooltip.
TEST(StatusBar, PanelsNeverOverlapAndTheCountStaysWhole)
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
    // The long user name stretches the note in panel 0, which has to share the bar with the count.
    program.folder.useCatalogue(QStringLiteral("discs.dbf"),
                                QStringLiteral("Анна Константиновна Преображенская"));
    program.start();
    Tmain& m = program.main();
    ASSERT_TRUE(program.state.loaded());

    // 0 stands for the font the program started with and has to come first, because a font set in
    // one pass stays for the next ones.
    for (const int pixels : {0, 14, 18}) {
        if (pixels > 0) {
            QFont font(QStringLiteral("DejaVu Sans"));
            font.setPixelSize(pixels);
            MainWindowLook(m).setStatusBarFont(font, Qt::black);
        }
        for (const QString& count : {QStringLiteral("Количество дисков: 1"),
                                     QStringLiteral("Количество дисков: 123456")}) {
            // The count is written on both sides of MM, since the refresh may put back the real
            // count of one disc and the measurements below need the chosen text in place.
            m.setPanelText(2, count);
            m.MM();
            m.setPanelText(2, count);
            SCOPED_TRACE(QStringLiteral("%1 px, %2").arg(pixels).arg(count).toStdString());
            const QRect p0 = inBar(m, 0), p1 = inBar(m, 1), p2 = inBar(m, 2);
            // QRect::right() is left + width - 1, so panels that just touch still pass: one at 0
            // with width 100 has its right edge at 99, and its neighbour may start at 100.
            EXPECT_LE(p0.right(), p1.left() - 1);
            EXPECT_LE(p1.right(), p2.left() - 1);
            EXPECT_LE(p2.right(), m.panelBar->rect().right());
            EXPECT_GE(p0.left(), 0);

            QLabel* two = m.panel(2);
            // The advance is measured in the label's own font, so the check follows each font set
            // above. The count has to fit uncut both in width and in height.
            EXPECT_GE(textRoom(two), two->fontMetrics().horizontalAdvance(count));
            EXPECT_GE(two->contentsRect().height(), two->fontMetrics().height());
            EXPECT_LE(p2.bottom(), m.panelBar->rect().bottom());

            QLabel* zero = m.panel(0);
            const QString whole = m.panelText(0);
            EXPECT_TRUE(whole.startsWith(QStringLiteral("Загружена база данных: ")));
            // Font and window width decide whether the note fits, so the test measures it and
            // accepts either outcome, each with its own tooltip rule. panelText still returns the
            // whole note when the label shows a shortened one.
            if (zero->fontMetrics().horizontalAdvance(whole) > textRoom(zero)) {
                EXPECT_EQ(zero->toolTip(), whole);
                // The cast is unchecked and relies on panel 0 being a StatusPanel. shownText gives
                // the shortened string, which must end in the single character U+2026 and fit the
                // room including that character.
                const QString shown = static_cast<StatusPanel*>(zero)->shownText();
                EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
                EXPECT_LE(zero->fontMetrics().horizontalAdvance(shown), textRoom(zero));
            } else {
                EXPECT_EQ(zero->toolTip(), QString());
            }
        }
    }
}

// The grid's pop-up menu is a window of its own; the hints of its items still
// reach panel 0, as those of the main menu do, and leave it when it closes.
TEST(StatusBar, HintsOfThePopUpMenuReachPanelZero)
{
    ProgramFixture program;
    program.folder.createCatalogue(QStringLiteral("discs.dbf"), {{QStringLiteral("Doom"),
                                                                  QStringLiteral("Игры"),
                                                                  {},
                                                                  QStringLiteral("Анна"),
                                                                  QStringLiteral("Борис"),
                                                                  {},
                                                                  {},
                                                                  {}}});
    program.folder.useCatalogue(QStringLiteral("discs.dbf"));
    program.start();
    Tmain& m = program.main();
    ASSERT_TRUE(program.state.loaded());
    const QString normal = m.panelText(0);

    m.gridMenuPopup();
    // popup() returns at once, unlike exec(), so the test can go on working with the open menu.
    m.gridMenu->popup(m.grid->viewport()->mapToGlobal(QPoint(40, 30)));
    ASSERT_TRUE(waitUntil([&] { return m.gridMenu->isVisible(); }));
    // Owner and holder are different people here, so a hint that mixed up the two names would not
    // match.
    const std::pair<QAction*, QString> items[] = {
        {m.givePopupItem, QStringLiteral("Отдать диск на временное пользование")},
        {m.commentPopupItem, QStringLiteral("Просмотр комментария к выбранной записи")},
        {popupFilterAction(m, PopupFilter::OwnersDiscs), QStringLiteral("Показать все диски Анна")},
        {popupFilterAction(m, PopupFilter::HoldersDiscs),
         QStringLiteral("Показать все диски находящиеся у Борис")},
    };
    for (const auto& [item, hint] : items) {
        // Making an item active highlights it as the pointer would, and that is what sends its
        // status tip.
        m.gridMenu->setActiveAction(item);
        EXPECT_EQ(m.panelText(0).toStdString(), hint.toStdString());
    }
    // The old text may come back only once events are processed, so it is waited for instead of
    // being read straight away.
    m.gridMenu->hide();
    EXPECT_TRUE(waitUntil([&] { return m.panelText(0) == normal; }))
        << m.panelText(0).toStdString();
}

// The status bar says where the program stands right after each way into it:
// the notice of the not-found and first-run paths, and after a create the new
// catalogue, the user and its count.
TEST(StatusBar, ShowsTheNoticeAfterTheNotFoundAndFirstRunPathsAndTheCatalogueAfterCreate)
{
    const QString notFound = QStringLiteral("База данных не найдена! Используйте меню \"Файл\" "
                                            "чтобы создать или загрузить базу данных");
    const QString notLoaded = QStringLiteral("База данных не загружена. Используйте меню "
                                             "\"Файл\" для создания или загрузки базы данных");
    {
        ProgramFixture program;
        // The settings hold a user name but no base file, which leads to NotFound. The second
        // program below starts with nothing written, has to ask for the name and ends up as
        // NoneLoaded.
        program.folder.settings().writeText(settings::Owner, QStringLiteral("Я"));
        program.start();
        EXPECT_EQ(program.state.catalogue, CatalogueState::NotFound);
        EXPECT_EQ(program.main().panelText(0).toStdString(), notFound.toStdString());
        EXPECT_EQ(program.main().panelText(1).toStdString(), std::string("Все диски"));
    }
    ProgramFixture program;
    // The steps have to be registered before start(), which does not return while the name dialog
    // is open. A failed ASSERT in here leaves only this lambda, not the test.
    whenModal([](QWidget* dialog) {
        auto* start = qobject_cast<Tstart*>(dialog);
        ASSERT_NE(start, nullptr);
        start->Edit1->setText(QStringLiteral("Анна"));
        start->okbtn->click();
    });
    program.start();
    Tmain& m = program.main();
    EXPECT_EQ(program.state.catalogue, CatalogueState::NoneLoaded);
    EXPECT_EQ(m.panelText(0).toStdString(), notLoaded.toStdString());

    const QString folder = program.folder.catalogueDir();
    // The file name is queued first because the create command asks for it while it runs.
    program.prompter.saveFile(folder + QStringLiteral("discs.dbf"));
    m.createItem->trigger();
    ASSERT_TRUE(program.state.loaded());
    EXPECT_EQ(m.panelText(0).toStdString(),
              (QStringLiteral("Загружена база данных: ") + folder +
               QStringLiteral("discs.dbf   Текущий пользователь: Анна"))
                  .toStdString());
    EXPECT_EQ(m.panelText(2).toStdString(), std::string("Количество дисков: 0"));
}

// The refresh that runs at every pointer move over the grid takes the user's
// name from the settings layer's parsed file, not from the disk, and still
// follows a change of base.ini made by another program.
TEST(StatusBar, PointerMovesReadNoSettingsFromDiskYetFollowAChangedFile)
{
    ProgramFixture program;
    program.startOnOneDisc();
    Tmain& m = program.main();
    // The counter belongs to the class and already includes the reads made during the start, so
    // only its growth matters: fifty moves have to add nothing.
    const int readsBefore = SettingsFile::fileReadsForTesting();
    for (int i = 0; i < 50; ++i)
        m.gridPointerMove();
    EXPECT_EQ(SettingsFile::fileReadsForTesting(), readsBefore);
    EXPECT_TRUE(m.panelText(0).endsWith(QStringLiteral("Текущий пользователь: Я")));

    // Another program rewrites the file in place, one key changed.
    QFile file(program.folder.settings().path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray bytes = file.readAll();
    file.close();
    const QByteArray owner = QStringLiteral("Owner=Я").toLocal8Bit();
    // If the encoded name were not found, replace() would change nothing and the last check would
    // fail for a misleading reason, so the test stops here instead.
    ASSERT_TRUE(bytes.contains(owner)) << bytes.toStdString();
    bytes.replace(owner, QStringLiteral("Owner=Вера").toLocal8Bit());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    // Closing flushes QFile's buffer. Without it the pointer move could meet a file that is still
    // empty or half written.
    file.close();
    m.gridPointerMove();
    EXPECT_TRUE(m.panelText(0).endsWith(QStringLiteral("Текущий пользователь: Вера")))
        << m.panelText(0).toStdString();
}
