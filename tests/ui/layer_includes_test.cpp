// SPDX-License-Identifier: GPL-3.0-or-later
// The layers include only downwards: no window below the shell includes the
// shell, the kit includes no window, the store includes no window at all. The
// windows see the table engine only through its public headers.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTextStream>
#include <gtest/gtest.h>

namespace {

// Scans the sources under src/ as text and reports quoted includes that cross a layer boundary.
// breaches() applies one rule of forbidden folders to a folder tree, while the second test scans
// by itself, because it works from a list of allowed headers. Both gather the offenders and then
// expect an empty list, so a failure prints them together. Nothing is preprocessed: an include in
// an inactive #if branch counts too.
const QString SourceRoot = QStringLiteral(KORVEL_TEST_DATA "/../../src");

struct Rule
{
    const char* folder;           // below src/, with every folder beneath it
    QStringList forbiddenFolders; // include paths starting with one of these are refused
};

// "folder/file: include" for every include of a forbidden folder.
QStringList breaches(const Rule& rule)
{
    QStringList found;
    // Capture 1 is the path between the quotes. The anchor at the line start leaves out an include
    // behind //, and angle brackets do not match.
    static const QRegularExpression include(QStringLiteral(R"re(^\s*#\s*include\s*"([^"]+)")re"));
    const QString folder = QDir(SourceRoot).filePath(QString::fromLatin1(rule.folder));
    QDirIterator files(folder, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            // An entry of its own, so a file that cannot be read fails the test instead of being
            // passed over.
            found << path + QStringLiteral(": unreadable");
            continue;
        }
        QTextStream lines(&file);
        while (!lines.atEnd()) {
            const auto match = include.match(lines.readLine());
            if (!match.hasMatch())
                continue;
            for (const QString& forbidden : rule.forbiddenFolders) {
                // The added slash makes the prefix a whole folder name: "ui" refuses
                // "ui/AppState.h" but would let "uikit/a.h" through.
                if (match.captured(1).startsWith(forbidden + QLatin1Char('/')))
                    found << QDir(SourceRoot).relativeFilePath(path) + QStringLiteral(": ") +
                                 match.captured(1);
            }
        }
    }
    return found;
}

TEST(LayerIncludes, EveryLayerIncludesOnlyTheLayersBelowIt)
{
    // The order matters: the ui rule below takes mid(0, 5), the five names before "ui", so that ui
    // may include its own headers. A new window folder goes before "ui", and the 5 grows with it.
    const QStringList windows{QStringLiteral("shell"), QStringLiteral("records"),
                              QStringLiteral("prefs"), QStringLiteral("info"),
                              QStringLiteral("view"),  QStringLiteral("ui")};
    const Rule rules[] = {
        {"records", {QStringLiteral("shell")}},
        {"prefs", {QStringLiteral("shell")}},
        {"info", {QStringLiteral("shell")}},
        {"view",
         {QStringLiteral("shell"), QStringLiteral("records"), QStringLiteral("prefs"),
          QStringLiteral("info")}},
        {"ui", windows.mid(0, 5)},
        {"store", windows},
    };
    // A wrong root would yield no files and so no breaches, and the test would pass without
    // looking at anything. A known file proves the root first.
    ASSERT_TRUE(QDir(SourceRoot).exists(QStringLiteral("shell/Tmain.h")))
        << SourceRoot.toStdString();
    for (const Rule& rule : rules) {
        ASSERT_TRUE(QDir(SourceRoot).exists(QString::fromLatin1(rule.folder))) << rule.folder;
        const QStringList found = breaches(rule);
        EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
    }
}

TEST(LayerIncludes, WindowsReachTheEngineOnlyThroughItsPublicHeaders)
{
    // Captures what follows store/engine/, so a header in a subfolder, say "detail/A.h", keeps its
    // folder in the capture, is not in the list and is reported.
    static const QRegularExpression include(
        QStringLiteral(R"re(^\s*#\s*include\s*"store/engine/([^"]+)")re"));
    const QStringList publicHeaders{QStringLiteral("Connection.h"), QStringLiteral("Query.h"),
                                    QStringLiteral("StoreError.h"), QStringLiteral("ShortDate.h"),
                                    QStringLiteral("FileSystem.h")};
    QStringList found;
    // The store folder is not scanned here, so its own files may include any engine header.
    for (const char* folder : {"shell", "records", "prefs", "info", "view", "ui"}) {
        const QString root = QDir(SourceRoot).filePath(QString::fromLatin1(folder));
        ASSERT_TRUE(QDir(root).exists()) << folder;
        QDirIterator files(root, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text)) << path.toStdString();
            QTextStream lines(&file);
            while (!lines.atEnd()) {
                const auto match = include.match(lines.readLine());
                if (match.hasMatch() && !publicHeaders.contains(match.captured(1)))
                    found << QDir(SourceRoot).relativeFilePath(path) + QStringLiteral(": ") +
                                 match.captured(1);
            }
        }
    }
    EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
}

} // namespace
