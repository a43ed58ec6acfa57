// SPDX-License-Identifier: GPL-3.0-or-later
// A settings write killed at every point. base.ini is written through Qt's
// QSaveFile rather than the engine's file interface, so the points are the
// system calls that change files (write, fsync, fdatasync, link, rename,
// unlink), counted by wrappers that this test program puts in front of the C
// library's. A child process makes the write and is ended by SIGKILL before
// call k; the parent then finds base.ini either the old file or the new one.

#include "store/CatalogueFixture.h"
#include "store/SettingsFile.h"
#include "store/SettingsKeys.h"

#include <QDir>
#include <csignal>
#include <dlfcn.h>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Off unless a test counts; killAt 0 only counts.
bool counting = false;
int calls = 0;
int killAt = 0;

void crashPoint()
{
    if (!counting)
        return;
    if (++calls == killAt) {
        ::raise(SIGKILL);
        ::_exit(137);
    }
}

template <class F> F real(const char* name)
{
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" {

ssize_t write(int fd, const void* bytes, size_t size)
{
    static const auto next = real<ssize_t (*)(int, const void*, size_t)>("write");
    crashPoint();
    return next(fd, bytes, size);
}

int fsync(int fd)
{
    static const auto next = real<int (*)(int)>("fsync");
    crashPoint();
    return next(fd);
}

int fdatasync(int fd)
{
    static const auto next = real<int (*)(int)>("fdatasync");
    crashPoint();
    return next(fd);
}

int rename(const char* from, const char* to)
{
    static const auto next = real<int (*)(const char*, const char*)>("rename");
    crashPoint();
    return next(from, to);
}

int renameat(int fromDir, const char* from, int toDir, const char* to)
{
    static const auto next = real<int (*)(int, const char*, int, const char*)>("renameat");
    crashPoint();
    return next(fromDir, from, toDir, to);
}

int linkat(int fromDir, const char* from, int toDir, const char* to, int flags)
{
    static const auto next = real<int (*)(int, const char*, int, const char*, int)>("linkat");
    crashPoint();
    return next(fromDir, from, toDir, to, flags);
}

int unlink(const char* path)
{
    static const auto next = real<int (*)(const char*)>("unlink");
    crashPoint();
    return next(path);
}

} // extern "C"

namespace korvel {
namespace {

using namespace fixture;

struct Case
{
    const char* name;
    QByteArray old; // empty: no base.ini before the write
    std::function<void(SettingsFile&)> write;
};

std::vector<Case> cases()
{
    const QByteArray current = "[KORVEL CONFIG]\r\nBase Dir=/home/я/Диски\r\nOwner=Пётр\r\n"
                               "Last Type=CD\r\n\r\n[Column Width]\r\n0=120\r\n";
    return {
        {"a key replaced in place", current,
         [](SettingsFile& f) { f.writeText(settings::LastType, QStringLiteral("DVD")); }},
        {"a key added to its section", current,
         [](SettingsFile& f) { f.writeSwitch(settings::ConfirmExit, true); }},
        {"a section added", current,
         [](SettingsFile& f) {
             f.writeText(QStringLiteral("New Section"), QStringLiteral("Key"),
                         QString(20000, u'щ'));
         }},
        {"the first write of a new file", QByteArray(),
         [](SettingsFile& f) { f.writeText(settings::Owner, QStringLiteral("Ольга")); }},
    };
}

TEST(SettingsCrashPoints, AWriteKilledAtEveryCallLeavesTheOldOrTheNewFile)
{
    int points = 0;
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        // The new file, and the number of calls the write makes.
        QTemporaryDir reference;
        const QString referencePath = folderOf(reference) + QStringLiteral("base.ini");
        if (!c.old.isEmpty())
            writeBytes(referencePath, c.old);
        {
            SettingsFile file(referencePath);
            calls = 0;
            killAt = 0;
            counting = true;
            c.write(file);
            counting = false;
        }
        const int changes = calls;
        const QByteArray written = bytesOf(referencePath);
        ASSERT_GT(changes, 0);
        ASSERT_NE(written, c.old);

        for (int k = 1; k <= changes; ++k) {
            SCOPED_TRACE(k);
            QTemporaryDir dir;
            const QString path = folderOf(dir) + QStringLiteral("base.ini");
            if (!c.old.isEmpty())
                writeBytes(path, c.old);
            const pid_t child = ::fork();
            if (child == 0) {
                SettingsFile file(path);
                calls = 0;
                killAt = k;
                counting = true;
                try {
                    c.write(file);
                } catch (...) {
                    ::_exit(2);
                }
                ::_exit(0);
            }
            int status = 0;
            ::waitpid(child, &status, 0);
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
            ++points;

            const bool exists = QFile::exists(path);
            const QByteArray found = bytesOf(path);
            EXPECT_TRUE((c.old.isEmpty() && !exists) || (exists && found == c.old) ||
                        (exists && found == written))
                << "base.ini is neither the old nor the new file: "
                << found.left(200).toStdString();
            // What the crash left does not stop the next write.
            SettingsFile file(path);
            EXPECT_NO_THROW(c.write(file));
            EXPECT_EQ(bytesOf(path), written);
        }
    }
    std::printf("settings crash points tried: %d\n", points);
}

} // namespace
} // namespace korvel
