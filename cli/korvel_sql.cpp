// SPDX-License-Identifier: GPL-3.0-or-later
// korvel-sql FOLDER STATEMENT
// korvel-sql FOLDER -        (statements from standard input, one per line)
// korvel-sql --csv FOLDER STATEMENT   (the result as CSV, as Korvel exports it)
// korvel-sql --import FOLDER TABLE SOURCE ...   (discs from a CSV file or dBase table)
// korvel-sql --help | --version
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>
#include <cstdio>
#include <sys/stat.h>

#include "SqlConsole.h"
#include "SqlImport.h"
#include "store/engine/Connection.h"
#include "store/engine/StoreError.h"

using korvel::Connection;
using korvel::SqlConsole;
using korvel::StoreError;

namespace {

// Spreadsheet programs need the byte-order mark to read a file as UTF-8; a
// pipe into a script does not want it.
bool outputIsFile()
{
    struct stat info
    {
    };
    return ::fstat(fileno(stdout), &info) == 0 && S_ISREG(info.st_mode);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments();
    QTextStream out(stdout);
    QTextStream errors(stderr);
    const QString usage =
        QStringLiteral("usage: korvel-sql FOLDER STATEMENT\n"
                       "       korvel-sql FOLDER -    (one statement per line on standard input)\n"
                       "       korvel-sql --csv FOLDER STATEMENT    (the result as CSV)\n"
                       "       korvel-sql --help | --version\n");
    if (args.size() == 2 &&
        (args[1] == QLatin1String("--help") || args[1] == QLatin1String("-h"))) {
        out << usage << korvel::ImportUsage;
        return 0;
    }
    if (args.size() == 2 &&
        (args[1] == QLatin1String("--version") || args[1] == QLatin1String("-v"))) {
        out << "korvel-sql (Korvel) " << KORVEL_VERSION << '\n';
        return 0;
    }
    if (args.size() > 1 && args[1] == QLatin1String("--import"))
        return korvel::runImport(args.mid(2), out, errors);
    const bool csv = args.size() == 4 && args[1] == QLatin1String("--csv");
    if (csv)
        args.removeAt(1);
    if (args.size() != 3 || (csv && args[2] == QLatin1String("-"))) {
        errors << usage << korvel::ImportUsage;
        return 2;
    }

    Connection connection;
    try {
        QString folder = QDir(args[1]).absolutePath();
        if (!folder.endsWith(QLatin1Char('/')))
            folder += QLatin1Char('/');
        connection.setFolder(folder);
        connection.connect();
    } catch (const StoreError& error) {
        errors << error.text() << '\n';
        return 1;
    }

    // One statement: nothing needs keeping for a next one.
    if (args[2] != QLatin1String("-"))
        connection.setKeepsTableVersions(false);
    SqlConsole console(connection, out, errors);
    if (csv) {
        QFile output;
        if (!output.open(stdout, QIODevice::WriteOnly)) {
            errors << output.errorString() << '\n';
            return 1;
        }
        return console.runCsv(args[2], output, outputIsFile()) ? 0 : 1;
    }
    if (args[2] != QLatin1String("-"))
        return console.run(args[2]) ? 0 : 1;

    QTextStream in(stdin);
    bool allSucceeded = true;
    QString line;
    while (in.readLineInto(&line)) {
        if (line.trimmed().isEmpty())
            continue;
        allSucceeded = console.run(line) && allSucceeded;
    }
    return allSucceeded ? 0 : 1;
}
