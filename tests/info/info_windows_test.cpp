// SPDX-License-Identifier: GPL-3.0-or-later
#include <QAction>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>

#include "info/HttpFetcher.h"
#include "info/LocalHttpServer.h"
#include "info/Tabout.h"
#include "info/Thotkeys.h"
#include "info/Tupdater.h"
#include "prefs/Toptions.h"
#include "shell/Tmain.h"
#include "shell/Windows.h"
#include "store/BuildSettings.h"
#include "store/SettingsFile.h"
#include "support/ProgramFixture.h"
#include "ui/PanelButton.h"
#include "ui/PictureButton.h"
#include "ui/ScrollingCredits.h"

// Readable values in failure messages.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace korvel {
namespace {

using testing::LocalHttpServer;

// Sends the check's requests to the test's own server instead of the program's
// site, after noting which addresses the check asked for.
class ToLocalServer : public HttpFetcher
{
public:
    // base is the test server's address and stands in for build::siteAddress() in each request.
    explicit ToLocalServer(QString base) : base_(std::move(base)) {}
    // Rewrites the address and hands the rest of the call to a real NetworkFetcher, so the tests
    // still run over HTTP with the caller's own limits.
    Fetched fetch(const QUrl& url, const QString& filePath, const FetchLimits& limits) override
    {
        // Noted before the rewrite, so tests can compare with build::siteAddress() and need not
        // know the local server's address.
        asked.append(url.toString());
        QString local = url.toString();
        // An address that does not contain the site's goes out unchanged.
        local.replace(build::siteAddress(), base_);
        return real_.fetch(QUrl(local), filePath, limits);
    }
    // The wrapper runs no transfer of its own, so a cancel has to reach real_; otherwise the
    // transfer would go on until one of its limits ended it.
    void abort() override { real_.abort(); }
    QStringList asked;

private:
    QString base_;
    // 300 ms without data ends a transfer. The trickling answers below send a byte every 100 ms,
    // well inside that, so in those tests something else has to end the check.
    NetworkFetcher real_{std::chrono::milliseconds(300)};
};

// Runs a scripted fetcher step, for what a real server cannot easily do.
class ScriptedFetcher : public HttpFetcher
{
public:
    // The step gets the address and the target path, and has to write the file itself if the check
    // is to find one there.
    explicit ScriptedFetcher(std::function<bool(const QUrl&, const QString&)> step)
        : step_(std::move(step))
    {
    }
    // True from the step becomes Whole and false becomes Failed; TooLarge cannot be scripted. The
    // limits are ignored and abort() is left to the base class, so a step has to return by itself.
    Fetched fetch(const QUrl& url, const QString& filePath, const FetchLimits&) override
    {
        return step_(url, filePath) ? Fetched::Whole : Fetched::Failed;
    }

private:
    std::function<bool(const QUrl&, const QString&)> step_;
};

// Each test gets a fresh set of windows, its own program folder and its own server. A test decides
// the outcome by what it serves as ver.ini, then drives the dialogs with real mouse events or
// direct calls.
class InfoWindowsTest : public ::testing::Test
{
protected:
    // The windows have to exist before updater() can be dereferenced. info.txt is served here for
    // all tests, while ver.ini is left to each test because it decides the verdict.
    void SetUp() override
    {
        program.createWindows();
        auto fetcher = std::make_unique<ToLocalServer>(server.base());
        // Taken before the move, which leaves fetcher empty. The updater owns the object from then
        // on, so localFetcher must not be used once a test has installed another fetcher.
        localFetcher = fetcher.get();
        updater().setFetcher(std::move(fetcher));
        server.serve("/files/info.txt", "Korvel 3.4\r\n<b>Новые</b> окна\r\n");
    }

    Tmain& main() { return program.main(); }
    Tupdater& updater() { return *program.windows->updater; }
    Tabout& about() { return *program.windows->about; }
    // The name is appended without a separator, so the folder's path has to end in one.
    QString local(const QString& name) const { return program.folder.path() + name; }
    // Addresses come in the order they were opened. Tests compare the whole list, so an extra page
    // fails them as surely as a missing one.
    QStringList opened() const
    {
        QStringList list;
        for (const QUrl& url : program.urls.urls)
            list.append(url.toString());
        return list;
    }

    // Shows the update dialog and waits for its check to end.
    void runCheck()
    {
        // The spy is connected before show(), which starts the check. wait() counts signals that
        // arrive during the wait, so the check has to end from the event loop, after show() has
        // returned. A failed ASSERT leaves this helper but not the calling test.
        QSignalSpy finished(&updater(), &Tupdater::checkFinished);
        updater().show();
        ASSERT_TRUE(finished.wait(5000));
    }

    // Declared first because state refers into it. Members are destroyed in reverse order, so the
    // server goes before the windows do.
    test::ProgramFixture program;
    AppState& state = program.state;
    LocalHttpServer server;
    // Borrowed from the updater, see SetUp().
    ToLocalServer* localFetcher = nullptr;
};

TEST_F(InfoWindowsTest, newerVersionShowsItsTextAndOpensTheDownloadPage)
{
    // The program counts itself as 330, so 331 is the smallest number that is an update.
    server.serve("/files/ver.ini", "[Korvel]\r\nVERSION=331\r\n");
    runCheck();
    // The order matters too: the version is asked for first, then the text.
    EXPECT_EQ(localFetcher->asked, QStringList({build::siteAddress() + "/files/ver.ini",
                                                build::siteAddress() + "/files/info.txt"}));
    EXPECT_EQ(updater().Label2->text(), "Доступна новая версия Korvel!");
    EXPECT_EQ(updater().Label2->width(), 295);
    // Shown as it stands: the markup is not taken as formatting.
    EXPECT_EQ(updater().Memo1->toPlainText(), "Korvel 3.4\n<b>Новые</b> окна");
    EXPECT_TRUE(updater().loadbtn->isEnabled());
    // Both downloads are gone from the program folder by the time checkFinished arrives.
    EXPECT_FALSE(QFile::exists(local("ver.ini")));
    EXPECT_FALSE(QFile::exists(local("info.txt")));

    // The button lights up under the mouse, and the click both puts the light out and opens the
    // page.
    QTest::mouseMove(updater().loadbtn, {10, 10});
    EXPECT_TRUE(updater().loadbtn->isLit());
    QTest::mouseClick(updater().loadbtn, Qt::LeftButton);
    EXPECT_FALSE(updater().loadbtn->isLit());
    EXPECT_EQ(opened(), QStringList({build::siteAddress() + "/download.htm"}));
}

TEST_F(InfoWindowsTest, disabledDownloadButtonIgnoresHoverAndClick)
{
    // The program's own number: nothing newer, so the download button stays disabled.
    server.serve("/files/ver.ini", "[Korvel]\r\nVERSION=330\r\n");
    runCheck();
    EXPECT_EQ(updater().Label2->text(), "Обновления не найдены");
    EXPECT_FALSE(updater().loadbtn->isEnabled());

    // The close button is lit first, so that the moves over the disabled button would show it if
    // they took the light away.
    QTest::mouseMove(updater().closebtn, {10, 10});
    ASSERT_TRUE(updater().closebtn->isLit());
    QTest::mouseMove(updater().loadbtn, {10, 10});
    QTest::mouseMove(updater().loadbtn, {20, 12});
    EXPECT_FALSE(updater().loadbtn->isLit());
    EXPECT_TRUE(updater().closebtn->isLit());
    // A click on the disabled button must not open a page, and must not close the dialog either.
    QTest::mouseClick(updater().loadbtn, Qt::LeftButton);
    EXPECT_TRUE(opened().isEmpty());
    EXPECT_TRUE(updater().isVisible());
}

TEST_F(InfoWindowsTest, eachShowingChecksAgainAndStartsWithTheDownloadOff)
{
    // The first check ends with the download enabled, so the second one has something to switch
    // off.
    server.serve("/files/ver.ini", "[Korvel]\r\nVERSION=400\r\n");
    runCheck();
    ASSERT_TRUE(updater().loadbtn->isEnabled());
    // A check starts when the dialog is shown, so it has to be hidden before runCheck() can start
    // another.
    updater().closebtn->click();
    EXPECT_FALSE(updater().isVisible());

    // With nobody listening, the second check fails at its first request.
    server.stop();
    runCheck();
    EXPECT_EQ(updater().Label2->text(), "Ошибка соединения с сервером");
    EXPECT_EQ(updater().Memo1->toPlainText(),
              "Невозможно соединиться с сервером\nВероятно, отсутствует подключение к интернет");
    EXPECT_FALSE(updater().loadbtn->isEnabled());
    // Nothing of the failed check stays in the program folder.
    EXPECT_FALSE(QFile::exists(local("ver.ini")));
}

TEST_F(InfoWindowsTest, checkRunsWithTheWindowOnScreen)
{
    bool exposed = false;
    QString statusMeanwhile;
    // The step runs in the middle of the check, which makes it the place to look at the dialog as
    // a user would see it then. It captures locals by reference, which holds because it runs
    // inside runCheck().
    updater().setFetcher(std::make_unique<ScriptedFetcher>([&](const QUrl&, const QString&) {
        // windowHandle() is null until the native window exists, and isExposed() is false until
        // the window is really on screen; visible alone would not prove that.
        exposed = updater().windowHandle() && updater().windowHandle()->isExposed();
        statusMeanwhile = updater().Label2->text();
        // Failing the first request ends the check without a second one, so the noted values are
        // those of the ver.ini request.
        return false;
    }));
    runCheck();
    EXPECT_TRUE(exposed);
    EXPECT_EQ(statusMeanwhile, "Загрузка информации");
}

TEST_F(InfoWindowsTest, aRunningCheckSaysLoadingInsteadOfTheLastResult)
{
    // Leaves a finished result in the dialog, the text that must be gone when the next check asks
    // for its first file.
    server.serve("/files/ver.ini", "[Korvel]\r\nVERSION=330\r\n");
    runCheck();
    ASSERT_EQ(updater().Label2->text(), "Обновления не найдены");
    updater().closebtn->click();

    QString statusMeanwhile;
    // An empty memo is the expected value, so the variable starts with something else; otherwise a
    // step that never ran would pass.
    QString memoMeanwhile = "<not asked>";
    updater().setFetcher(std::make_unique<ScriptedFetcher>([&](const QUrl&, const QString&) {
        statusMeanwhile = updater().Label2->text();
        memoMeanwhile = updater().Memo1->toPlainText();
        return false;
    }));
    runCheck();
    EXPECT_EQ(statusMeanwhile, "Загрузка информации");
    EXPECT_EQ(memoMeanwhile, "");
    EXPECT_EQ(updater().Label2->text(), "Ошибка соединения с сервером");
}

TEST_F(InfoWindowsTest, closingTheDialogDuringACheckEndsItAtOnce)
{
    // The 100 ms gaps stay below the fetcher's 300 ms stall limit, so a check that ends within a
    // second of the click was ended by the closing.
    server.trickle("/files/ver.ini", 100, 60); // six seconds of a byte at a time
    QSignalSpy finished(&updater(), &Tupdater::checkFinished);
    QElapsedTimer clock;
    // The clock starts with the click, so the 300 ms given to the check to get going do not count.
    QTimer::singleShot(300, [&] {
        clock.start();
        QTest::mouseClick(updater().closebtn, Qt::LeftButton);
    });
    // exec() blocks until the dialog closes, so it is started from the event loop that wait()
    // runs. Its loop is nested in that one, and wait() cannot return before exec() has.
    QTimer::singleShot(0, [&] { updater().exec(); });
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_LT(clock.elapsed(), 1000);
    EXPECT_FALSE(updater().isVisible());
}

TEST_F(InfoWindowsTest, theWholeCheckEndsAtItsTimeLimit)
{
    // ver.ini arrives at once and info.txt would take six seconds. The 600 ms cover both files
    // together, and the 2500 ms bound leaves slack while staying far below six seconds.
    server.serve("/files/ver.ini", "[Korvel]\r\nVERSION=331\r\n");
    server.trickle("/files/info.txt", 100, 60);
    updater().setTimeLimit(std::chrono::milliseconds(600));
    QElapsedTimer clock;
    clock.start();
    runCheck();
    EXPECT_LT(clock.elapsed(), 2500);
    EXPECT_EQ(updater().Label2->text(), "Ошибка соединения с сервером");
}

TEST_F(InfoWindowsTest, unreadableInfoTextShowsTheError)
{
    // ver.ini arrives with a newer version; info.txt "arrives" but is gone
    // before it is read.
    updater().setFetcher(std::make_unique<ScriptedFetcher>([](const QUrl& url,
                                                              const QString& path) {
        // One step serves both requests and tells them apart by the end of the address.
        if (url.path().endsWith("ver.ini")) {
            QFile file(path);
            // The file closes, and its bytes reach the disk, when it goes out of scope on return,
            // before the check can read it.
            return file.open(QIODevice::WriteOnly) && file.write("[Korvel]\r\nVERSION=331\r\n") > 0;
        }
        // remove() is true only if a file was there, so the step reports Whole because path
        // already exists when the fetch begins.
        return QFile::remove(path);
    }));
    program.prompter.allowErrors(true);
    runCheck();
    // The verdict from ver.ini stands, but without its text the download is not offered, and one
    // error names the file.
    EXPECT_EQ(updater().Label2->text(), "Доступна новая версия Korvel!");
    EXPECT_FALSE(updater().loadbtn->isEnabled());
    ASSERT_EQ(program.prompter.errorTexts().size(), 1);
    EXPECT_TRUE(program.prompter.errorTexts()[0].contains("info.txt"));
    EXPECT_FALSE(QFile::exists(local("ver.ini")));
}

// Runs action, which shows a modal dialog; while it is up, look() sees it and
// then the dialog is closed with its close panel.
void whileModal(const std::function<void()>& action, const std::function<void()>& look,
                const std::function<void()>& close)
{
    // Queued before action(), which blocks in the dialog's own event loop; that loop then fires
    // the timer. close() has to close the dialog, or action() does not return. The references stay
    // valid because action() is still running when they are used.
    QTimer::singleShot(0, [&] {
        look();
        close();
    });
    action();
}

TEST_F(InfoWindowsTest, aboutBoxShowsLastUseOrNotKnown)
{
    // No last use has been written yet, so the box shows its words for an unknown time.
    whileModal([&] { main().aboutClick(); },
               [&] {
                   EXPECT_EQ(about().last_use->text(), "Не известно");
                   EXPECT_EQ(about().Label1->text(), "Последний раз программа запускалась:");
                   EXPECT_EQ(main().panelText(0), "Информация о программе");
               },
               [&] { QTest::mouseClick(about().closebtn, Qt::LeftButton); });
    EXPECT_FALSE(about().isVisible());

    // Written between two showings of the same window: the box has to read the setting anew each
    // time, not once when it is created.
    program.folder.settings().writeText(settings::LastUse, "01.03.2024 18:30:00");
    whileModal([&] { main().aboutClick(); },
               [&] { EXPECT_EQ(about().last_use->text(), "01.03.2024 18:30:00"); },
               [&] { about().closebtn->click(); });
}

TEST_F(InfoWindowsTest, closingTheAboutBoxGivesTheStatusBarBackToTheSummary)
{
    // Set by hand, with no catalogue file loaded, because the summary starts with a different
    // sentence when none is open.
    state.catalogue = CatalogueState::Open;
    QString whileOpen;
    // Goes through the menu item, so its connection is tested along with the slot.
    whileModal([&] { main().aboutItem->trigger(); }, [&] { whileOpen = main().panelText(0); },
               [&] { about().closebtn->click(); });
    EXPECT_EQ(whileOpen, "Информация о программе");
    EXPECT_TRUE(main().panelText(0).startsWith("Загружена база данных: "))
        << main().panelText(0).toStdString();
    EXPECT_TRUE(main().panelText(0).contains("Текущий пользователь: "));
}

TEST_F(InfoWindowsTest, creditsScrollWhileShownAndAClickToggles)
{
    ScrollingCredits& credits = *about().Credits1;
    // The box has not been shown yet, so nothing may be moving.
    EXPECT_FALSE(credits.animate());
    const QStringList lines = credits.lines();
    // ASSERT, because the indexes up to 20 below would run past a shorter list.
    ASSERT_EQ(lines.size(), 21);
    EXPECT_EQ(lines[0], "&bKorvel");
    // The version the splash and --version show, and the day of the build.
    EXPECT_EQ(lines[2], QStringLiteral("Версия " KORVEL_VERSION));
    // fromString() gives an invalid date for any other format, so this checks how the line is
    // written as well as what it says. The lower bound below also fails a build made with a clock
    // set far back.
    const QDate built = QDate::fromString(lines[3], QStringLiteral("dd.MM.yyyy"));
    EXPECT_TRUE(built.isValid()) << lines[3].toStdString();
    EXPECT_GT(built, QDate(2026, 1, 1)) << lines[3].toStdString();
    EXPECT_EQ(lines[19], "&b" + build::supportMail());
    EXPECT_EQ(lines[20], "&bWeb: " + build::siteAddress());

    whileModal([&] { main().aboutClick(); },
               [&] {
                   EXPECT_TRUE(credits.animate());
                   EXPECT_EQ(credits.stepInterval(), 50);
                   // At 50 ms a step, 200 ms hold about four steps. The test asks for movement
                   // alone, since a loaded machine may manage fewer.
                   const int before = credits.offset();
                   QTest::qWait(200);
                   EXPECT_GT(credits.offset(), before);

                   QTest::mouseClick(&credits, Qt::LeftButton);
                   EXPECT_FALSE(credits.animate());
                   const int stopped = credits.offset();
                   // 150 ms are three step intervals, long enough for credits that had not stopped
                   // to give themselves away.
                   QTest::qWait(150);
                   EXPECT_EQ(credits.offset(), stopped);
                   QTest::mouseClick(&credits, Qt::LeftButton);
                   EXPECT_TRUE(credits.animate());
               },
               [&] { QTest::mouseClick(about().closebtn, Qt::LeftButton); });
    // Closing the box stops the animation, though the last click had switched it on again.
    EXPECT_FALSE(credits.animate());
}

// The width of what a credits line leaves on the widget, in pixels.
int inkWidth(const QString& line)
{
    ScrollingCredits credits;
    credits.resize(291, 213);
    credits.setLines({line});
    // The steps are made by hand, so the widget needs neither a timer nor to be shown, and each
    // line is measured at the same scroll position.
    for (int i = 0; i < 100; ++i)
        credits.step();
    const QImage image = credits.grab().toImage();
    // This pixel is taken as the background colour, so the drawn line must not reach it.
    const QRgb face = image.pixel(5, 5);
    // Start values that any ink replaces. With no ink the result is -1 - width + 1, for example
    // -291 at width 291, which cannot pass for a real width.
    int left = image.width();
    int right = -1;
    // Leaves out the outermost pixel on each side, so that a border is not counted as ink.
    for (int y = 1; y < image.height() - 1; ++y)
        for (int x = 1; x < image.width() - 1; ++x)
            if (image.pixel(x, y) != face) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    return right - left + 1;
}

TEST(ScrollingCredits, boldMarkerIsDrawnAsBoldWithoutTheMarker)
{
    // Bold must come out wider than plain. The leading space in the third line turns the marker
    // into ordinary text, which gives the width to stay under if the marker is really dropped.
    const int plain = inkWidth("Korvel 3.3");
    const int marked = inkWidth("&bKorvel 3.3");
    const int markerDrawn = inkWidth(" &bKorvel 3.3"); // not at the start: plain text
    EXPECT_GT(marked, plain);
    EXPECT_LT(marked, markerDrawn);
}

TEST_F(InfoWindowsTest, settingsItemOpensTheOptionsDialog)
{
    EXPECT_EQ(main().optionsItem->shortcut(), QKeySequence(Qt::Key_F2));
    Toptions& options = *program.windows->options;
    bool shown = false;
    // Visibility is noted while the dialog is up and checked afterwards; reject() then ends it
    // without accepting the options.
    whileModal([&] { main().optionsItem->trigger(); }, [&] { shown = options.isVisible(); },
               [&] { options.reject(); });
    EXPECT_TRUE(shown);
    EXPECT_FALSE(options.isVisible());
}

TEST_F(InfoWindowsTest, aboutPicturesReachTheAuthor)
{
    EXPECT_EQ(about().Image3->toolTip(), "Проверить обновления программы");
    EXPECT_EQ(about().Image2->toolTip(), "Написать письмо автору");
    EXPECT_TRUE(about().Image1->toolTip().startsWith("ICQ# "));
    EXPECT_EQ(about().Image1->cursor().shape(), Qt::PointingHandCursor);

    // Shown without exec(), so the clicks can follow directly and need no whileModal().
    about().show();
    QTest::mouseClick(about().Image1, Qt::LeftButton);
    QTest::mouseClick(about().Image2, Qt::LeftButton);
    EXPECT_EQ(opened(), QStringList({build::messengerPage(),
                                     "mailto:" + build::supportMail() + "?subject=KORVEL"}));
}

TEST_F(InfoWindowsTest, updatePictureRunsTheUpdateCommandAboveTheAboutBox)
{
    // A stopped server makes the check short and its result certain.
    server.stop();
    about().show();
    QSignalSpy finished(&updater(), &Tupdater::checkFinished);
    // The click on Image3 blocks until the updater is closed, so this runs from the updater's
    // event loop while it is open above the about box.
    QTimer::singleShot(0, [&] {
        EXPECT_EQ(main().panelText(0), "Поиск обновлений Korvel в интернете");
        // EXPECT and not ASSERT: the closing below has to run even after a failed wait, or the
        // blocked click would not return.
        EXPECT_TRUE(finished.wait(5000));
        updater().closebtn->click();
    });
    // The box was opened with show() and not through aboutClick(), so the hint that must come back
    // is set by hand.
    main().setPanelText(0, "Информация о программе");
    QTest::mouseClick(about().Image3, Qt::LeftButton);
    EXPECT_EQ(finished.size(), 1);
    // The about box is still open: its hint comes back, not the updater's.
    EXPECT_EQ(main().panelText(0), "Информация о программе");
    EXPECT_EQ(updater().Label2->text(), "Ошибка соединения с сервером");
}

TEST_F(InfoWindowsTest, helpAndSiteOpenWithoutACatalogue)
{
    // Makes sure the test really starts without a catalogue; otherwise the enabled items would
    // prove nothing.
    ASSERT_FALSE(state.loaded());
    EXPECT_TRUE(main().helpPageItem->isEnabled());
    EXPECT_TRUE(main().siteItem->isEnabled());
    EXPECT_EQ(main().helpPageItem->shortcut(), QKeySequence(Qt::Key_F1));
    main().helpPageItem->trigger();
    main().siteItem->trigger();
    EXPECT_EQ(opened(),
              QStringList({build::siteAddress() + "/reference.htm", build::siteAddress()}));
}

// Uses its own fixture, because the missing catalogue has to be named before the program starts.
TEST(InfoCommands, f1OpensHelpWhenTheCatalogueIsMissing)
{
    test::ProgramFixture program;
    program.folder.useCatalogue("missing.dbf");
    // Has to come before start(), which is where the missing catalogue is noticed.
    program.prompter.allowErrors(true);
    program.start();
    ASSERT_FALSE(program.state.loaded());
    // Shortcuts work in the active window, and this test sends a real key press where the one
    // above triggers the action directly.
    program.main().activateWindow();
    QTest::keyClick(&program.main(), Qt::Key_F1);
    ASSERT_EQ(program.urls.urls.size(), 1u);
    EXPECT_EQ(program.urls.urls[0].toString(), build::siteAddress() + "/reference.htm");
}

TEST_F(InfoWindowsTest, hotkeysListEveryShortcutOfTheMainWindow)
{
    Thotkeys& hotkeys = *program.windows->hotkeys;
    // findChildren() follows the order in which the labels were added, which the checks of the
    // first and last label rely on.
    const QList<QLabel*> labels = hotkeys.GroupBox1->findChildren<QLabel*>();
    QStringList keys;
    // Takes the part before the first separator: "Ctrl+A - Добавить диск" gives "Ctrl+A".
    for (QLabel* label : labels)
        keys << label->text().section(QStringLiteral(" - "), 0, 0);
    for (QAction* action : main().findChildren<QAction*>()) {
        // PortableText spells keys the same way on every platform and in every language, so it can
        // be compared with the label text.
        const QString key = action->shortcut().toString(QKeySequence::PortableText);
        // Actions without a shortcut or without a text have nothing to list. A new shortcut in the
        // main window fails here until the dialog names it.
        if (!key.isEmpty() && !action->text().isEmpty()) {
            EXPECT_TRUE(keys.contains(key))
                << key.toStdString() << " " << action->text().toStdString();
        }
    }
    // Every line inside the box, the panel below it.
    for (QLabel* label : labels)
        EXPECT_TRUE(hotkeys.GroupBox1->rect().contains(label->geometry()))
            << label->text().toStdString();
    EXPECT_GT(hotkeys.closebtn->y(), hotkeys.GroupBox1->geometry().bottom());
    EXPECT_TRUE(hotkeys.rect().contains(hotkeys.closebtn->geometry()));
    EXPECT_EQ(labels.first()->text(), "Ctrl+A - Добавить диск");
    EXPECT_EQ(labels.last()->text(), "F10 - Выход из программы");
    EXPECT_EQ(hotkeys.GroupBox1->title(), "Горячие клавиши");

    whileModal([&] { main().hotkeysItem->trigger(); },
               [&] {
                   EXPECT_TRUE(hotkeys.isVisible());
                   EXPECT_EQ(main().panelText(0), "Просмотр Горячих Клавиш");
               },
               [&] { QTest::mouseClick(hotkeys.closebtn, Qt::LeftButton); });
    EXPECT_FALSE(hotkeys.isVisible());
    // No catalogue was opened in this test, so the summary that returns is the one for an empty
    // program.
    EXPECT_TRUE(main().panelText(0).startsWith("База данных не загружена."))
        << main().panelText(0).toStdString();
}

} // namespace
} // namespace korvel
