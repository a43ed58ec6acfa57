// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/ProgramDir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#ifndef KORVEL_INSTALL_BINDIR
#define KORVEL_INSTALL_BINDIR "/usr/local/bin"
#endif

namespace korvel {

namespace {

// Chooses the folder for the program's own data by comparing where the executable runs with the
// install folder. A writable folder that is not the install folder is used itself; otherwise the
// configuration folder is created and used.
bool sameFolder(const QString& a, const QString& b)
{
    if (QDir::cleanPath(a) == QDir::cleanPath(b))
        return true;
    // Resolves symbolic links, so two spellings of one folder match. A missing path gives an empty
    // string, and without the isEmpty test two missing folders would count as the same.
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

QString withSlash(const QString& folder)
{
    // cleanPath drops a trailing slash except for the root, so "/" stays "/" and "/opt/k/" comes
    // back as "/opt/k/".
    const QString clean = QDir::cleanPath(folder);
    return clean.endsWith(QLatin1Char('/')) ? clean : clean + QLatin1Char('/');
}

} // namespace

QString installedBinDir()
{
    return QStringLiteral(KORVEL_INSTALL_BINDIR);
}

QString programDirFor(const QString& executableDir, const QString& installedDir,
                      const QString& configDir)
{
    const bool installed = sameFolder(executableDir, installedDir);
    if (!installed && QFileInfo(executableDir).isWritable())
        return withSlash(executableDir);
    QDir().mkpath(configDir);
    return withSlash(configDir);
}

QString resolveProgramDir()
{
    // applicationDirPath needs the application object to exist already.
    return programDirFor(QCoreApplication::applicationDirPath(), installedBinDir(),
                         QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation));
}

} // namespace korvel
