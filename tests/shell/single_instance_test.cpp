// SPDX-License-Identifier: GPL-3.0-or-later
// One copy per desktop session: a later copy on the same display asks the first
// to raise its window (and to open the files it was given) and ends.

#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QUuid>
#include <chrono>
#include <cstring>
#include <future>
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "shell/SingleInstance.h"
#include "support/ProgramFixture.h"

using namespace korvel;
using namespace korvel::test;

namespace {

QString uniqueName()
{
    return QDir::tempPath() + QStringLiteral("/korvel-test-") +
           QUuid::createUuid().toString(QUuid::Id128);
}

// Sets or clears an environment variable for one test and puts it back after.
class ScopedEnv
{
public:
    ScopedEnv(const char* name, const QByteArray* value) : name_(name)
    {
        had_ = qEnvironmentVariableIsSet(name);
        old_ = qgetenv(name);
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
    ~ScopedEnv()
    {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }

private:
    const char* name_;
    bool had_ = false;
    QByteArray old_;
};

struct Session
{
    const char* runtimeDir; // nullptr: unset; "<dir>": the test's own folder
    const char* waylandDisplay;
    const char* display;
};

QString nameIn(const Session& s, const QString& ownDir)
{
    const QByteArray runtime = s.runtimeDir && QByteArray(s.runtimeDir) == "<dir>"
                                   ? ownDir.toUtf8()
                                   : QByteArray(s.runtimeDir);
    const QByteArray wayland = s.waylandDisplay;
    const QByteArray display = s.display;
    ScopedEnv a("XDG_RUNTIME_DIR", s.runtimeDir ? &runtime : nullptr);
    ScopedEnv b("WAYLAND_DISPLAY", s.waylandDisplay ? &wayland : nullptr);
    ScopedEnv c("DISPLAY", s.display ? &display : nullptr);
    return SingleInstance::defaultName();
}

// A socket file that nobody listens on: what a killed copy leaves behind.
bool leaveStaleSocket(const QString& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray bytes = QFile::encodeName(path);
    if (bytes.size() >= int(sizeof(address.sun_path))) {
        ::close(fd);
        return false;
    }
    std::memcpy(address.sun_path, bytes.constData(), bytes.size());
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    ::close(fd);
    return bound && QFileInfo::exists(path);
}

// A later copy is another process: it blocks while it waits for the first
// copy's answer, so here it runs on a thread of its own.
bool claimElsewhere(const QString& name, const QStringList& files = {})
{
    auto later = std::async(std::launch::async, [=] {
        SingleInstance copy(name);
        return copy.claim(files);
    });
    while (later.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
        processEvents();
    return later.get();
}

} // namespace

TEST(SingleInstance, SecondCopyAsksTheFirstToRaiseItsWindow)
{
    const QString name = uniqueName();
    SingleInstance first(name);
    ASSERT_TRUE(first.claim());
    int raises = 0;
    QObject::connect(&first, &SingleInstance::raiseRequested, [&] { ++raises; });

    EXPECT_FALSE(claimElsewhere(name));
    EXPECT_TRUE(waitUntil([&] { return raises == 1; }));

    EXPECT_FALSE(claimElsewhere(name));
    EXPECT_TRUE(waitUntil([&] { return raises == 2; }));
}

TEST(SingleInstance, FilesOfTheSecondCopyReachTheFirstAsTheyWereNamed)
{
    const QString name = uniqueName();
    SingleInstance first(name);
    ASSERT_TRUE(first.claim());
    QStringList opened;
    QObject::connect(&first, &SingleInstance::openRequested,
                     [&](const QString& file) { opened << file; });

    // Blanks, Cyrillic, a line break and a percent sign: Linux allows them all.
    const QStringList files = {QStringLiteral("/home/я/Мои диски.dbf"),
                               QStringLiteral("/tmp/two\nlines%20.dbf")};
    EXPECT_FALSE(claimElsewhere(name, files));
    EXPECT_TRUE(waitUntil([&] { return opened.size() == 2; }));
    EXPECT_EQ(opened, files);
}

TEST(SingleInstance, CopyAfterTheFirstEndedBecomesTheFirst)
{
    const QString name = uniqueName();
    {
        SingleInstance first(name);
        ASSERT_TRUE(first.claim());
    }
    SingleInstance next(name);
    EXPECT_TRUE(next.claim());
}

TEST(SingleInstance, StaleSocketOfAKilledCopyNeverBlocksAStart)
{
    const QString name = uniqueName();
    ASSERT_TRUE(leaveStaleSocket(name));
    SingleInstance next(name);
    EXPECT_TRUE(next.claim());
    // And it really listens: a later copy finds it.
    int raises = 0;
    QObject::connect(&next, &SingleInstance::raiseRequested, [&] { ++raises; });
    EXPECT_FALSE(claimElsewhere(name));
    EXPECT_TRUE(waitUntil([&] { return raises == 1; }));
    QFile::remove(name);
}

TEST(SingleInstance, OverlongOrEndlessRequestIsCutOffAndTheFirstCopyGoesOn)
{
    const QString name = uniqueName();
    SingleInstance first(name);
    ASSERT_TRUE(first.claim());
    QStringList opened;
    QObject::connect(&first, &SingleInstance::openRequested,
                     [&](const QString& file) { opened << file; });

    QLocalSocket flood;
    flood.connectToServer(name);
    ASSERT_TRUE(flood.waitForConnected(1000));
    flood.write("open " + QByteArray(1 << 20, 'a'));
    flood.flush();
    EXPECT_TRUE(waitUntil([&] { return flood.state() == QLocalSocket::UnconnectedState; }, 5000));
    EXPECT_TRUE(opened.isEmpty());

    EXPECT_FALSE(claimElsewhere(name, {QStringLiteral("/tmp/a.dbf")}));
    EXPECT_TRUE(waitUntil([&] { return opened == QStringList{QStringLiteral("/tmp/a.dbf")}; }));
}

// The socket lives in the user's runtime folder, and its name holds the user
// and the display, so a copy on another display (another seat, ssh -X, a
// nested X server) is a copy of its own.
TEST(SingleInstanceName, HoldsTheRuntimeFolderTheUserAndTheDisplay)
{
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    const QString own = runtime.path();

    const QString x0 = nameIn({"<dir>", nullptr, ":0"}, own);
    EXPECT_EQ(QFileInfo(x0).absolutePath(), own) << x0.toStdString();
    EXPECT_TRUE(QFileInfo(x0).fileName().startsWith(QStringLiteral("korvel-")));

    struct Case
    {
        Session other;
        bool same;
    };
    const Case cases[] = {
        {{"<dir>", nullptr, ":0.0"}, true},            // screen 0 of the same display
        {{"<dir>", nullptr, ":1"}, false},             // another X server
        {{"<dir>", nullptr, "localhost:10.0"}, false}, // ssh -X
        {{"<dir>", "wayland-0", ":0"}, false},         // a Wayland session
        {{nullptr, nullptr, ":0"}, false},             // no runtime folder: elsewhere
    };
    for (const Case& c : cases) {
        const QString other = nameIn(c.other, own);
        EXPECT_EQ(other == x0, c.same)
            << x0.toStdString() << " vs " << other.toStdString() << " for DISPLAY "
            << (c.other.display ? c.other.display : "-");
    }

    // Without a runtime folder (or with one that does not exist) the socket
    // goes to the temporary folder, still per user and display.
    const QString fallback = nameIn({nullptr, nullptr, ":0"}, own);
    EXPECT_EQ(QFileInfo(fallback).absolutePath(), QDir(QDir::tempPath()).absolutePath());
    EXPECT_EQ(QFileInfo(nameIn({"/no/such/folder", nullptr, ":0"}, own)).absolutePath(),
              QDir(QDir::tempPath()).absolutePath());
    EXPECT_NE(fallback, nameIn({nullptr, nullptr, ":1"}, own));
}

TEST(SingleInstanceName, TwoDisplaysRunTwoCopies)
{
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    SingleInstance onFirst(nameIn({"<dir>", nullptr, ":7"}, runtime.path()));
    ASSERT_TRUE(onFirst.claim());
    SingleInstance onSecond(nameIn({"<dir>", nullptr, ":8"}, runtime.path()));
    EXPECT_TRUE(onSecond.claim());
    EXPECT_FALSE(claimElsewhere(nameIn({"<dir>", nullptr, ":7.0"}, runtime.path())));
}
