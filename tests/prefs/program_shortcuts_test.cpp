// SPDX-License-Identifier: GPL-3.0-or-later
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "prefs/ProgramShortcuts.h"

using namespace korvel;

namespace {

// Checks the desktop entry files that ProgramShortcuts places and removes, and the two escaping
// steps that make a program path fit for them. The fixture points the shortcuts at folders inside
// a temporary directory, so the real desktop and menu are left alone. Entries are judged from the
// file on disk, by name, lines and permissions, as well as through exists(). Failures to write or
// remove must pass silently.
QString readAll(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return QString::fromUtf8(file.readAll());
}

// The order of the members matters: folders and program are built from home, and shortcuts from
// both of them. Moving one above what it uses would read an object that is not yet constructed.
struct ShortcutsFixture : ::testing::Test
{
    QTemporaryDir home;
    // These are only paths. Nothing creates the folders beforehand, so place() has to make them
    // itself.
    ShortcutFolders folders{home.filePath(QStringLiteral("Desktop")),
                            home.filePath(QStringLiteral(".local/share/applications")),
                            {}};
    // A program folder with a blank, so the quoting is exercised.
    QString program = home.filePath(QStringLiteral("Мои программы/korvel"));
    ProgramShortcuts shortcuts{folders, program, QStringLiteral("korvel")};
};

} // namespace

TEST_F(ShortcutsFixture, PlacingWritesAnExecutableEntryThatRunsTheProgramFromItsFolder)
{
    for (const ShortcutPlace place : {ShortcutPlace::Desktop, ShortcutPlace::ApplicationsMenu}) {
        // The folder starts empty, so the entry found after place() is the one it wrote.
        ASSERT_FALSE(shortcuts.exists(place));
        shortcuts.place(place);
        const QString path = shortcuts.path(place);
        EXPECT_EQ(QFileInfo(path).fileName(), QStringLiteral("Каталог дисков.desktop"));
        EXPECT_EQ(QFileInfo(path).absolutePath(), folders.folder(place));
        ASSERT_TRUE(shortcuts.exists(place));
        const QString text = readAll(path);
        EXPECT_TRUE(text.startsWith(QStringLiteral("[Desktop Entry]\n")));
        const QStringList lines = text.split(QLatin1Char('\n'));
        EXPECT_TRUE(lines.contains(QStringLiteral("Type=Application")));
        EXPECT_TRUE(lines.contains(QStringLiteral("Name=Каталог дисков")));
        // Exec needs quotes because the path contains a blank, while Path on the next line holds a
        // plain string and stays unquoted.
        EXPECT_TRUE(lines.contains(QStringLiteral("Exec=\"") + program + QLatin1Char('"')));
        EXPECT_TRUE(lines.contains(QStringLiteral("Path=") + home.filePath("Мои программы")));
        EXPECT_TRUE(lines.contains(QStringLiteral("Icon=korvel")));
        // Tests the owner's execute bit alone, leaving the other permission bits free.
        EXPECT_TRUE(QFileInfo(path).permissions() & QFileDevice::ExeOwner);
    }
}

TEST_F(ShortcutsFixture, PlacingReplacesAnOldEntryAndRemovingDeletesIt)
{
    // The old entry is written with QFile, which does not create missing folders.
    QDir().mkpath(folders.desktop);
    const QString path = shortcuts.path(ShortcutPlace::Desktop);
    {
        // The inner block closes the file, so the old text is on disk before place() replaces it.
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("[Desktop Entry]\nExec=/old/place/korvel\n");
    }
    shortcuts.place(ShortcutPlace::Desktop);
    // Comparing the whole text shows that the old lines are gone. A check for the new lines alone
    // would also pass if they had been appended.
    EXPECT_EQ(readAll(path), shortcuts.entryText());

    shortcuts.remove(ShortcutPlace::Desktop);
    EXPECT_FALSE(QFileInfo::exists(path));
    // Removing again, with the file already gone, is silent.
    shortcuts.remove(ShortcutPlace::Desktop);
    EXPECT_FALSE(shortcuts.exists(ShortcutPlace::Desktop));
    // The other place was never touched.
    EXPECT_FALSE(shortcuts.exists(ShortcutPlace::ApplicationsMenu));
}

TEST_F(ShortcutsFixture, PlacingWhereNothingCanBeWrittenIsSilent)
{
    // The "folder" is a plain file, so neither the folder nor the entry can be made.
    QFile blocker(home.filePath(QStringLiteral("blocked")));
    // Opening for writing is what creates the plain file that stands in the folder's way.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ProgramShortcuts blocked({blocker.fileName(), blocker.fileName(), {}}, program, {});
    blocked.place(ShortcutPlace::Desktop);
    EXPECT_FALSE(blocked.exists(ShortcutPlace::Desktop));
}

TEST(DesktopEntryQuoting, ExecArgumentsAndStringValuesFollowTheFormat)
{
    struct Case
    {
        const char* path;
        const char* exec; // as it stands in the file after "Exec="
    };
    // Two steps are applied in turn. Quoting for Exec puts a backslash before $, a quote, a
    // backtick or a backslash, and doubles %. String escaping then doubles each backslash. So $
    // becomes \$ and then \\$, and a single backslash ends up as four.
    const Case cases[] = {
        {"/opt/korvel/korvel", R"("/opt/korvel/korvel")"},
        {"/home/a b/korvel", R"("/home/a b/korvel")"},
        {"/x/100%/korvel", R"("/x/100%%/korvel")"},
        {"/x/$HOME/k", R"("/x/\\$HOME/k")"},
        {"/x/a\"b/k", R"("/x/a\\"b/k")"},
        {"/x/a\\b/k", R"("/x/a\\\\b/k")"},
        {"/x/`k`", R"("/x/\\`k\\`")"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(desktopEntryString(desktopEntryExecQuoted(QString::fromUtf8(c.path))),
                  QString::fromUtf8(c.exec))
            << c.path;
    // String escaping on its own: a backslash is doubled and a line break becomes the two
    // characters \n, which keeps the value on one line.
    EXPECT_EQ(desktopEntryString(QStringLiteral("a\\b\nc")), QStringLiteral("a\\\\b\\nc"));
}
