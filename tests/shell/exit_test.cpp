// SPDX-License-Identifier: GPL-3.0-or-later
// Leaving the program: the exit command with and without "Confirm Exit", the
// close box, the widths and "Last Use" written by the exit splash.

#include <QAction>
#include <QImage>
#include <QPainter>
#include <QWindow>
#include <gtest/gtest.h>

#include "shell/SplashPictures.h"
#include "shell/Texit_prog.h"
#include "shell/Tmain.h"
#include "store/SettingsKeys.h"
#include "support/ProgramFixture.h"

using namespace korvel;
using namespace korvel::test;

namespace {

// Puts the program into the state the exit tests start from. The catalogue is made and selected
// before start(), and the prompter is cleared after it, so nothing recorded during the start can
// spoil later checks such as asked().empty().
void openCatalogue(ProgramFixture& program)
{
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
    program.prompter.clear();
    // Assigned after start(), so these are the widths the exit has to write whatever the start put
    // there.
    program.state.ColumnWidths = {0.03, 0.25, 0.1, 0.1, 0.13, 0.13, 0.11, 0.11};
}

// Reads the settings back from the folder, under the keys "0" to "7". The default of -1 is no
// possible width, so a key that was not written fails the comparison.
void expectWidthsWritten(const ProgramFixture& program)
{
    const SettingsFile file = program.folder.settings();
    for (int i = 0; i < 8; ++i)
        EXPECT_DOUBLE_EQ(file.readNumber(QString::fromLatin1(settings::ColumnWidthSection),
                                         QString::number(i), -1),
                         program.state.ColumnWidths[i])
            << i;
}

QString lastUse(const ProgramFixture& program)
{
    return program.folder.settings().readText(settings::LastUse, QString());
}

} // namespace

TEST(Exit, ConfirmedExitWritesWidthsAndLastUseThenEndsAfterTheSplash)
{
    ProgramFixture program;
    openCatalogue(program);
    // Fixes the time before the exit, so the expected "Last Use" can be worked out from the same
    // clock afterwards.
    program.clock.set(QDateTime(QDate(2024, 5, 15), QTime(18, 30, 5)));
    program.prompter.answer(Answer::Yes);
    program.main().exitItem->trigger();

    ASSERT_EQ(program.prompter.messageTexts(),
              QStringList{QStringLiteral("Хотите выйти из программы?")});
    EXPECT_EQ(program.prompter.lastMessage()->caption, QStringLiteral("Выход"));
    EXPECT_EQ(program.prompter.lastMessage()->icon, MessageIcon::Question);
    expectWidthsWritten(program);
    EXPECT_EQ(lastUse(program), SettingsFile::formatDateTime(program.clock.now()));
    // Comparing the whole vector also proves that there was exactly one wait.
    EXPECT_EQ(program.pause.waits, std::vector<int>{2000});
    EXPECT_TRUE(program.ended());
    EXPECT_FALSE(program.main().isVisible());
}

// The question is answered No, yet the widths must be in the settings: they do not depend on the
// answer. "Last Use" belongs to the splash, which is not reached, so it stays unwritten.
TEST(Exit, NoKeepsTheProgramRunningButTheWidthsAreAlreadyWritten)
{
    ProgramFixture program;
    openCatalogue(program);
    program.prompter.answer(Answer::No);
    program.main().exitButton->trigger();

    EXPECT_FALSE(program.ended());
    EXPECT_TRUE(program.main().isVisible());
    expectWidthsWritten(program);
    EXPECT_EQ(lastUse(program), QString());
}

TEST(Exit, WithoutConfirmExitNothingIsAsked)
{
    ProgramFixture program;
    openCatalogue(program);
    program.folder.settings().writeSwitch(settings::ConfirmExit, false);
    program.main().exitButton->trigger(); // an unexpected question would fail the test

    EXPECT_TRUE(program.prompter.asked().empty());
    EXPECT_TRUE(program.ended());
    EXPECT_FALSE(lastUse(program).isEmpty());
    expectWidthsWritten(program);
}

// "Confirm Exit" is left as in the first test, where the exit command does ask, so the silence
// here comes from the close box and not from the setting.
TEST(Exit, CloseBoxNeverAsks)
{
    ProgramFixture program;
    openCatalogue(program);
    program.main().close();

    EXPECT_TRUE(program.prompter.asked().empty());
    EXPECT_TRUE(program.ended());
    EXPECT_EQ(program.pause.waits, std::vector<int>{2000});
    EXPECT_FALSE(lastUse(program).isEmpty());
    expectWidthsWritten(program);
}

namespace {

// The columns of a splash picture that hold text: the dark pixels right of the
// disc, inside the picture's one-pixel border.
std::pair<int, int> textInk(void (*paint)(QPainter&, const QRect&), QSize size, int fromX)
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(Qt::white);
    {
        // The inner scope destroys the painter, which ends the painting, before the pixels are
        // read.
        QPainter painter(&picture);
        paint(painter, picture.rect());
    }
    // Both stay -1 when no dark pixel is found; the caller checks for that first.
    int left = -1, right = -1;
    for (int x = fromX; x < size.width() - 1; ++x)
        for (int y = 1; y < size.height() - 1; ++y)
            if (qGray(picture.pixel(x, y)) < 100) {
                // The first dark column fixes left, and each later one moves right along. One dark
                // pixel settles a column, hence the break.
                if (left < 0)
                    left = x;
                right = x;
                break;
            }
    return {left, right};
}

} // namespace

// Each text is laid out in a box that ends 10 pixels before the right edge and
// is cut there: the whole text ends before that edge, in whatever font this
// system draws for the design's.
TEST(Splashes, TheWholeTextOfEachPictureIsDrawn)
{
    const struct
    {
        const char* name;
        void (*paint)(QPainter&, const QRect&);
        QSize size;
        int textLeft;
    } pictures[] = {
        {"exit", &paintExitPicture, QSize(500, 119), 130},
        {"start", &paintStartPicture, QSize(489, 241), 200},
    };
    for (const auto& p : pictures) {
        const auto [left, right] = textInk(p.paint, p.size, p.textLeft);
        ASSERT_GE(left, 0) << p.name << ": no text drawn";
        // For the exit picture the box ends at 490 and its last column is 489, so ink may reach
        // 488 at most. Ink in 489 would mean the text ran into the edge. The least width asked for
        // below is (500 - 10 - 130) / 2 = 180 there.
        EXPECT_LT(right, p.size.width() - 10 - 1) << p.name << ": the text is cut at its box";
        // Not shrunk to nothing: the text still takes most of its box.
        EXPECT_GT(right - left, (p.size.width() - 10 - p.textLeft) / 2) << p.name;
    }
}

namespace {

// A pause that looks at the exit splash when its wait begins.
class SplashWatch : public Pause, public QObject
{
public:
    explicit SplashWatch(QWidget* splash) : splash_(splash) { splash->installEventFilter(this); }

    // Records and returns at once, so no test really waits two seconds.
    void wait(int milliseconds) override
    {
        waits.push_back(milliseconds);
        QWindow* window = splash_->windowHandle();
        // windowHandle() is null until the widget has a native window, so it is tested first.
        exposedAtWait = window && window->isExposed();
        paintedAtWait = paints > 0;
    }
    // Sees each event before the splash does. Returning false passes it on, so the splash still
    // paints itself.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }

    std::vector<int> waits;
    int paints = 0;
    bool exposedAtWait = false;
    bool paintedAtWait = false;

private:
    QWidget* splash_;
};

} // namespace

TEST(Exit, TheSplashIsOnScreenAndPaintedBeforeItsWaitOnEveryPath)
{
    for (const bool closeBox : {false, true}) {
        SCOPED_TRACE(closeBox ? "close box" : "exit command");
        // A new program for each path, because leaving it ends the one before.
        ProgramFixture program;
        openCatalogue(program);
        program.folder.settings().writeSwitch(settings::ConfirmExit, false);
        SplashWatch watch(program.windows->exitProg.get());
        // From here the waits go to the watch and not to program.pause.
        program.state.pause = &watch;
        if (closeBox)
            program.main().close();
        else
            program.main().exitItem->trigger();
        EXPECT_EQ(watch.waits, std::vector<int>{2000});
        EXPECT_TRUE(watch.exposedAtWait);
        EXPECT_TRUE(watch.paintedAtWait);
        EXPECT_TRUE(program.ended());
    }
}
