// SPDX-License-Identifier: GPL-3.0-or-later
// Where base.ini lives: an installed copy keeps it in the per-user
// configuration folder, whoever runs it; a copy anywhere else keeps it beside
// itself when it may write there.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "shell/ProgramDir.h"

using namespace korvel;

namespace {

struct Folders
{
    QTemporaryDir root;
    QString bin, copy, readOnly, config, link;

    Folders()
    {
        const QString r = root.path();
        bin = r + QStringLiteral("/usr/bin");
        copy = r + QStringLiteral("/portable");
        readOnly = r + QStringLiteral("/read-only");
        config = r + QStringLiteral("/home/.config/Korvel");
        link = r + QStringLiteral("/bin-link");
        for (const QString& f : {bin, copy, readOnly})
            QDir().mkpath(f);
        QFile::link(bin, link);
        QFile(readOnly).setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    }
};

} // namespace

TEST(ProgramDir, InstalledCopyKeepsItsSettingsInTheUsersConfigurationFolder)
{
    Folders f;
    ASSERT_TRUE(f.root.isValid());
    // The installed folder is writable here, as /usr/bin is for root: still
    // nothing is written beside the program.
    ASSERT_TRUE(QFileInfo(f.bin).isWritable());

    struct Case
    {
        QString executableDir;
        QString expected;
    };
    const Case cases[] = {
        {f.bin, f.config + QLatin1Char('/')},
        {f.bin + QLatin1Char('/'), f.config + QLatin1Char('/')},
        {f.link, f.config + QLatin1Char('/')}, // the same folder by another path
        {f.copy, f.copy + QLatin1Char('/')},   // a portable copy: beside itself
    };
    for (const Case& c : cases)
        EXPECT_EQ(programDirFor(c.executableDir, f.bin, f.config), c.expected)
            << c.executableDir.toStdString();
    // A folder the user may not write into (root may write anywhere).
    if (!QFileInfo(f.readOnly).isWritable()) {
        EXPECT_EQ(programDirFor(f.readOnly, f.bin, f.config), f.config + QLatin1Char('/'));
    }
    // The configuration folder is made when missing.
    EXPECT_TRUE(QFileInfo(f.config).isDir());
}

TEST(ProgramDir, TheBuiltProgramIsNotAnInstalledCopy)
{
    // A test program runs from the build tree: it is a portable copy.
    EXPECT_NE(QDir::cleanPath(QCoreApplication::applicationDirPath()),
              QDir::cleanPath(installedBinDir()));
    EXPECT_EQ(resolveProgramDir(), QCoreApplication::applicationDirPath() + QLatin1Char('/'));
    EXPECT_TRUE(QDir::isAbsolutePath(installedBinDir()));
    EXPECT_TRUE(installedBinDir().endsWith(QStringLiteral("/bin")));
}
