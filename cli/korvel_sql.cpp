// korvel-sql FOLDER STATEMENT
// korvel-sql FOLDER -        (statements from standard input, one per line)
#include <QCoreApplication>
#include <QDir>
#include <QTextStream>
#include <cstdio>

#include "SqlConsole.h"
#include "store/engine/Connection.h"
#include "store/engine/StoreError.h"

using korvel::Connection;
using korvel::SqlConsole;
using korvel::StoreError;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    QTextStream out(stdout);
    QTextStream errors(stderr);
    if (args.size() != 3) {
        errors << "usage: korvel-sql FOLDER STATEMENT\n"
                  "       korvel-sql FOLDER -    (one statement per line on standard input)\n";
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

    SqlConsole console(connection, out, errors);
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
