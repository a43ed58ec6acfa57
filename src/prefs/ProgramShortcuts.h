// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace korvel {

// The program's shortcuts: freedesktop desktop-entry files named
// "Каталог дисков.desktop", one on the desktop and one in the applications
// menu. The file's existence is the setting; nothing goes to base.ini.
enum class ShortcutPlace { Desktop, ApplicationsMenu };

// The folders the two shortcuts live in. The defaults are the user's XDG
// desktop and applications folders; tests point them at a temporary home.
struct ShortcutFolders
{
    QString desktop;
    QString applications;
    QString icons; // where the entries' icon file is kept

    static ShortcutFolders standard();
    QString folder(ShortcutPlace place) const;
};

class ProgramShortcuts
{
public:
    // programPath: full path of the running program file; iconPath: an icon
    // file for the entry, or "" for none.
    ProgramShortcuts(ShortcutFolders folders, QString programPath, QString iconPath);

    static QString fileName(); // "Каталог дисков.desktop"
    QString path(ShortcutPlace place) const;
    bool exists(ShortcutPlace place) const;

    // Creates or replaces the entry. Failures are silent: the file simply
    // does not exist afterwards, which the options dialog shows next time.
    void place(ShortcutPlace place) const;
    // Deletes the entry if present; silent as well.
    void remove(ShortcutPlace place) const;

    // The entry's text: Exec runs the program, Path is its folder.
    QString entryText() const;

private:
    ShortcutFolders folders_;
    QString programPath_;
    QString iconPath_;
};

// Quoting of the desktop-entry format, exposed for the tests.
QString desktopEntryString(const QString& value);    // a string value: \\ \n \t \r escaped
QString desktopEntryExecQuoted(const QString& path); // one quoted Exec argument, % doubled

} // namespace korvel
