// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/CommandLine.h"

#include <QFileInfo>

namespace korvel {

namespace {

// Qt's options that take the next argument as their value, and those that
// stand alone; QGuiApplication reads and removes them itself.
bool qtOptionWithValue(const QString& option)
{
    static const QStringList names = {
        QStringLiteral("-platform"),
        QStringLiteral("-platformpluginpath"),
        QStringLiteral("-platformtheme"),
        QStringLiteral("-plugin"),
        QStringLiteral("-qwindowgeometry"),
        QStringLiteral("-qwindowicon"),
        QStringLiteral("-qwindowtitle"),
        QStringLiteral("-display"),
        QStringLiteral("-geometry"),
        QStringLiteral("-style"),
        QStringLiteral("-stylesheet"),
        QStringLiteral("-session"),
        QStringLiteral("-name"),
        QStringLiteral("-title"),
        QStringLiteral("-visual"),
        QStringLiteral("-qmljsdebugger"),
    };
    return names.contains(option);
}

// Accepts a Qt option that takes no further argument: a plain switch, or a value option with its
// value joined on by "=", which leaves nothing after it to skip.
bool qtOptionAlone(const QString& option)
{
    static const QStringList names = {
        QStringLiteral("-reverse"), QStringLiteral("-nograb"),      QStringLiteral("-dograb"),
        QStringLiteral("-sync"),    QStringLiteral("-widgetcount"),
    };
    if (names.contains(option))
        return true;
    // "-style=fusion" and the like
    const qsizetype equals = option.indexOf(QLatin1Char('='));
    // For "-style=fusion" equals is 6 and left(6) is "-style", which is in the value list. No "="
    // gives -1 and a leading one gives 0; both are refused.
    return equals > 0 && qtOptionWithValue(option.left(equals));
}

} // namespace

// The first help, version or unknown option met ends the reading at once, with the files named
// before it still in the result. Qt's options must be tested before the general "-" branch, which
// would otherwise report them as wrong.
CommandLine parseCommandLine(const QStringList& arguments)
{
    CommandLine line;
    // Once set, each option branch is closed, so after "--" an argument such as "-old" is taken as
    // a file.
    bool optionsEnd = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (!optionsEnd && argument == QLatin1String("--")) {
            optionsEnd = true;
        } else if (!optionsEnd &&
                   (argument == QLatin1String("-h") || argument == QLatin1String("--help"))) {
            line.action = CommandLine::Action::Help;
            return line;
        } else if (!optionsEnd &&
                   (argument == QLatin1String("-v") || argument == QLatin1String("--version"))) {
            line.action = CommandLine::Action::Version;
            return line;
        } else if (!optionsEnd && qtOptionWithValue(argument)) {
            // The value is skipped unread, so in "-title --help" no help is asked for. If the
            // option comes last, i passes the end and the loop stops.
            ++i;
        } else if (!optionsEnd && qtOptionAlone(argument)) {
        } else if (!optionsEnd && argument.startsWith(QLatin1Char('-')) && argument.size() > 1) {
            // A lone "-" fails the size test above and goes on to be a file name.
            line.action = CommandLine::Action::Wrong;
            line.wrongOption = argument;
            return line;
        } else {
            // Absolute, so that a copy started in another folder finds it.
            line.files << QFileInfo(argument).absoluteFilePath();
        }
    }
    return line;
}

} // namespace korvel
