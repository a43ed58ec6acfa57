// SPDX-License-Identifier: GPL-3.0-or-later
#include "prefs/ProgramShortcuts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace korvel {

// Writes, finds and deletes the desktop-entry files through which the desktop and the applications
// menu start the program. ShortcutFolders turns a place into a folder and ProgramShortcuts adds
// the fixed file name; exists(), place() and remove() all begin with path(), whose empty result
// means there is nowhere to work. place() takes the content from entryText(), which passes the
// paths through the two quoting functions below. The values returned here are positional: desktop,
// applications, icons.
ShortcutFolders ShortcutFolders::standard()
{
    return {QStandardPaths::writableLocation(QStandardPaths::DesktopLocation),
            QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation),
            QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)};
}

QString ShortcutFolders::folder(ShortcutPlace place) const
{
    return place == ShortcutPlace::Desktop ? desktop : applications;
}

ProgramShortcuts::ProgramShortcuts(ShortcutFolders folders, QString programPath, QString iconPath)
    : folders_(std::move(folders)), programPath_(std::move(programPath)),
      iconPath_(std::move(iconPath))
{
}

QString ProgramShortcuts::fileName()
{
    return QStringLiteral("Каталог дисков.desktop");
}

QString ProgramShortcuts::path(ShortcutPlace place) const
{
    const QString folder = folders_.folder(place);
    // An empty folder has to stop here, because QDir treats an empty path as the current
    // directory.
    if (folder.isEmpty())
        return {};
    return QDir(folder).filePath(fileName());
}

bool ProgramShortcuts::exists(ShortcutPlace place) const
{
    const QString file = path(place);
    return !file.isEmpty() && QFileInfo::exists(file);
}

void ProgramShortcuts::place(ShortcutPlace place) const
{
    const QString file = path(place);
    if (file.isEmpty())
        return;
    QDir().mkpath(folders_.folder(place));
    // QSaveFile writes to a temporary file and renames it on commit(), so a failed write leaves an
    // earlier entry as it was.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return;
    out.write(entryText().toUtf8());
    if (!out.commit())
        return;
    // Desktops launch only entries marked executable.
    QFile::setPermissions(file, QFile::permissions(file) | QFileDevice::ExeOwner |
                                    QFileDevice::ExeUser | QFileDevice::ExeGroup |
                                    QFileDevice::ExeOther);
}

void ProgramShortcuts::remove(ShortcutPlace place) const
{
    const QString file = path(place);
    if (!file.isEmpty() && QFileInfo::exists(file))
        QFile::remove(file);
}

QString ProgramShortcuts::entryText() const
{
    const QString folder = QFileInfo(programPath_).absolutePath();
    QString text = QStringLiteral("[Desktop Entry]\n"
                                  "Type=Application\n"
                                  "Version=1.0\n"
                                  "Name=Каталог дисков\n");
    // The Exec quoting must come first and the string escaping second, since a reader undoes them
    // in reverse. A path /opt/a$b becomes "/opt/a\$b" and then "/opt/a\\$b" in the file.
    text += QStringLiteral("Exec=") + desktopEntryString(desktopEntryExecQuoted(programPath_)) +
            QLatin1Char('\n');
    text += QStringLiteral("Path=") + desktopEntryString(folder) + QLatin1Char('\n');
    if (!iconPath_.isEmpty())
        text += QStringLiteral("Icon=") + desktopEntryString(iconPath_) + QLatin1Char('\n');
    text += QStringLiteral("Terminal=false\n");
    return text;
}

QString desktopEntryString(const QString& value)
{
    QString out;
    out.reserve(value.size());
    // One pass over the input, so a backslash added by an escape is not escaped again.
    for (const QChar c : value) {
        switch (c.unicode()) {
        case '\\':
            out += QStringLiteral("\\\\");
            break;
        case '\n':
            out += QStringLiteral("\\n");
            break;
        case '\t':
            out += QStringLiteral("\\t");
            break;
        case '\r':
            out += QStringLiteral("\\r");
            break;
        default:
            out += c;
        }
    }
    return out;
}

QString desktopEntryExecQuoted(const QString& path)
{
    // Inside double quotes the characters " ` $ and \ take a backslash; a
    // percent sign is a field code unless doubled, quoted or not.
    QString out = QStringLiteral("\"");
    for (const QChar c : path) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
            c == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        // A path such as /opt/50% is written as "/opt/50%%"; a single percent sign would start a
        // field code.
        if (c == QLatin1Char('%'))
            out += QLatin1Char('%');
        out += c;
    }
    out += QLatin1Char('"');
    return out;
}

} // namespace korvel
