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
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

#include <sys/socket.h>
#include <sys/stat.h>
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
bool claimElsewhere(const QString& name, const QStringList& files = {}, uid_t trusted = ::getuid())
{
    auto later = std::async(std::launch::async, [=] {
        SingleInstance copy(name);
        copy.setTrustedUser(trusted);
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
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QByteArray tempPath = temp.path().toUtf8();
    ScopedEnv tmpdir("TMPDIR", &tempPath);
    for (const Case& c : cases) {
        const QString other = nameIn(c.other, own);
        EXPECT_EQ(other == x0, c.same)
            << x0.toStdString() << " vs " << other.toStdString() << " for DISPLAY "
            << (c.other.display ? c.other.display : "-");
    }

    // Without a runtime folder (or with one that does not exist) the socket
    // goes to the user's own folder in the temporary folder, still per user
    // and display.
    const QString privateFolder =
        temp.path() + QStringLiteral("/korvel-") + QString::number(::getuid());
    const QString fallback = nameIn({nullptr, nullptr, ":0"}, own);
    EXPECT_EQ(QFileInfo(fallback).absolutePath(), privateFolder);
    EXPECT_EQ(QFileInfo(nameIn({"/no/such/folder", nullptr, ":0"}, own)).absolutePath(),
              privateFolder);
    EXPECT_NE(fallback, nameIn({nullptr, nullptr, ":1"}, own));
}

// The temporary folder is shared by every user: the socket's folder there is
// made for this user alone, and one that another user could have made or
// entered is not used at all.
class SingleInstanceWithoutRuntimeFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(temp_.isValid());
        tempPath_ = temp_.path().toUtf8();
        tmpdir_.emplace("TMPDIR", &tempPath_);
        runtime_.emplace("XDG_RUNTIME_DIR", nullptr);
        folder_ = temp_.path() + QStringLiteral("/korvel-") + QString::number(::getuid());
    }
    void TearDown() override
    {
        runtime_.reset();
        tmpdir_.reset();
    }

    QTemporaryDir temp_;
    QByteArray tempPath_;
    std::optional<ScopedEnv> tmpdir_;
    std::optional<ScopedEnv> runtime_;
    QString folder_;
};

TEST_F(SingleInstanceWithoutRuntimeFolder, MakesAFolderOnlyTheUserCanEnter)
{
    SingleInstance first;
    ASSERT_TRUE(first.claim());
    struct stat info
    {
    };
    ASSERT_EQ(::lstat(QFile::encodeName(folder_).constData(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 07777, 0700u);
    EXPECT_EQ(info.st_uid, ::getuid());
    EXPECT_EQ(QFileInfo(first.name()).absolutePath(), folder_);

    int raises = 0;
    QObject::connect(&first, &SingleInstance::raiseRequested, [&] { ++raises; });
    EXPECT_FALSE(claimElsewhere(SingleInstance::defaultName()));
    EXPECT_TRUE(waitUntil([&] { return raises == 1; }));
}

TEST_F(SingleInstanceWithoutRuntimeFolder, UntrustedFolderMeansEveryCopyRunsOnItsOwn)
{
    const QByteArray folder = QFile::encodeName(folder_);
    const QString elsewhere = temp_.path() + QStringLiteral("/elsewhere");
    struct Case
    {
        const char* what;
        std::function<bool()> make;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"a folder others may enter",
         [&] { return ::mkdir(folder.constData(), 0755) == 0 && ::chmod(folder, 0755) == 0; },
         "права 755"},
        {"a folder others may write to",
         [&] { return ::mkdir(folder.constData(), 0700) == 0 && ::chmod(folder, 0733) == 0; },
         "права 733"},
        {"a symbolic link to a private folder",
         [&] {
             return QDir().mkpath(elsewhere) &&
                    QFile::setPermissions(elsewhere,
                                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner) &&
                    QFile::link(elsewhere, folder_);
         },
         "символическая ссылка"},
        {"a file", [&] { return QFile(folder_).open(QIODevice::WriteOnly); }, "не папка"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.make());
        QString problem;
        EXPECT_TRUE(SingleInstance::defaultName(&problem).isEmpty());
        EXPECT_TRUE(problem.contains(folder_)) << problem.toStdString();
        EXPECT_TRUE(problem.contains(QString::fromUtf8(c.reason))) << problem.toStdString();

        ::testing::internal::CaptureStderr();
        SingleInstance first;
        const bool firstRuns = first.claim();
        SingleInstance second;
        const bool secondRuns = second.claim({QStringLiteral("/tmp/a.dbf")});
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_TRUE(firstRuns);
        EXPECT_TRUE(secondRuns);
        EXPECT_NE(said.find(problem.toStdString()), std::string::npos) << said;
        // Nothing was put where another user could reach it.
        EXPECT_TRUE(QDir(elsewhere).isEmpty());

        QFile::remove(folder_);
        ::rmdir(folder.constData());
        QDir(elsewhere).removeRecursively();
    }
}

TEST_F(SingleInstanceWithoutRuntimeFolder, FolderOfAnotherUserIsNotUsed)
{
    if (::getuid() != 0)
        GTEST_SKIP() << "only root can make a folder that another user owns";
    const QByteArray folder = QFile::encodeName(folder_);
    ASSERT_EQ(::mkdir(folder.constData(), 0700), 0);
    ASSERT_EQ(::chown(folder.constData(), 65534, 65534), 0);
    QString problem;
    EXPECT_TRUE(SingleInstance::defaultName(&problem).isEmpty());
    EXPECT_TRUE(problem.contains(QStringLiteral("другому пользователю"))) << problem.toStdString();
    ::testing::internal::CaptureStderr();
    SingleInstance first;
    EXPECT_TRUE(first.claim());
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("другому пользователю"),
              std::string::npos);
    EXPECT_TRUE(QDir(folder_).isEmpty());
}

// Each end asks the system who the other is before it uses a word of what
// comes through the socket.
TEST(SingleInstancePeer, RequestOfAnotherUserIsNotRead)
{
    const QString name = uniqueName();
    SingleInstance first(name);
    first.setTrustedUser(::getuid() + 1);
    ASSERT_TRUE(first.claim());
    int heard = 0;
    QObject::connect(&first, &SingleInstance::raiseRequested, [&] { ++heard; });
    QObject::connect(&first, &SingleInstance::openRequested, [&] { ++heard; });

    ::testing::internal::CaptureStderr();
    claimElsewhere(name, {QStringLiteral("/tmp/a.dbf")});
    processEvents();
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(heard, 0);
    EXPECT_NE(said.find("другого пользователя"), std::string::npos) << said;
}

TEST(SingleInstancePeer, FilesAreNotHandedToAListenerOfAnotherUser)
{
    const QString name = uniqueName();
    SingleInstance first(name);
    ASSERT_TRUE(first.claim());
    int heard = 0;
    QObject::connect(&first, &SingleInstance::raiseRequested, [&] { ++heard; });
    QObject::connect(&first, &SingleInstance::openRequested, [&] { ++heard; });

    ::testing::internal::CaptureStderr();
    // The later copy takes the listener for a stranger: it runs on its own.
    EXPECT_TRUE(claimElsewhere(name, {QStringLiteral("/tmp/a.dbf")}, ::getuid() + 1));
    processEvents();
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(heard, 0);
    EXPECT_NE(said.find("другого пользователя"), std::string::npos) << said;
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
