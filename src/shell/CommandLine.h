// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

namespace korvel {

// What korvel's command line asks for. It is read before the application
// object exists, so --help, --version and a wrong option need no display.
struct CommandLine
{
    enum class Action { Run, Help, Version, Wrong };
    Action action = Action::Run;
    QStringList files;   // the catalogues named, as absolute paths
    QString wrongOption; // the option not understood, for Action::Wrong
};

// arguments: the command line without the program's name. Qt's own options
// (-platform NAME, -display NAME, -style NAME and the like) are passed over,
// for the application object to take; "--" ends the options.
CommandLine parseCommandLine(const QStringList& arguments);

} // namespace korvel
