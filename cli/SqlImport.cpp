// SPDX-License-Identifier: GPL-3.0-or-later
#include "SqlImport.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>
#include <pwd.h>
#include <unistd.h>

#include "store/CatalogueSchema.h"
#include "store/QueryStatement.h"
#include "store/engine/Connection.h"
#include "store/engine/Query.h"
#include "store/engine/StoreError.h"
#include "store/import/CatalogueImport.h"
#include "store/import/ImportSource.h"

namespace korvel {

// Carries out one import from the words that follow --import. parse sorts the words into an
// Arguments; runImport then opens the folder and the source, guesses which column feeds which
// field, lets applyMap override the guess, plans the whole import and only then writes it.
// Problems with the arguments or the mapping travel as error texts, where an empty string means
// success, and end with status 2. A StoreError thrown on the way ends with status 1.
const char* const ImportUsage =
    "       korvel-sql --import FOLDER TABLE SOURCE [--map NAM=COLUMN,...] [--owner NAME]\n"
    "                  [--update | --update-newer]    (discs from a CSV file or dBase table)\n";

namespace {

using namespace import;

struct Arguments
{
    QString folder;
    QString table;
    QString source;
    // Kept as typed, because applyMap can only resolve it once the source is open and its columns
    // are known.
    QString map;
    // When empty, runImport takes loginName() instead, so --owner "" acts as if the option were
    // left out.
    QString owner;
    DuplicateChoice duplicates = DuplicateChoice::Skip;
};

// The account name of the real user id, decoded from the local 8-bit encoding. USER is consulted
// only when the password database gives no name, and the result is empty if that is unset too.
QString loginName()
{
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_name)
        return QString::fromLocal8Bit(entry->pw_name);
    return qEnvironmentVariable("USER");
}

// Parses what follows --import; an error text when it makes no sense.
QString parse(const QStringList& args, Arguments& parsed)
{
    QStringList positional;
    bool update = false;
    bool updateNewer = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg == QLatin1String("--map") || arg == QLatin1String("--owner")) {
            // The next word is taken as the value whatever it looks like, and ++i steps over it so
            // that it is not counted as positional. A repeated option keeps its last value.
            if (i + 1 >= args.size())
                return QStringLiteral("после %1 нужно значение").arg(arg);
            (arg == QLatin1String("--map") ? parsed.map : parsed.owner) = args[++i];
        } else if (arg == QLatin1String("--update")) {
            update = true;
        } else if (arg == QLatin1String("--update-newer")) {
            updateNewer = true;
        } else if (arg.startsWith(QLatin1String("--"))) {
            return QStringLiteral("неизвестный параметр %1").arg(arg);
        } else {
            // Positional words may stand before, between or after the options; only their own
            // order matters. A word with a single leading dash lands here too.
            positional << arg;
        }
    }
    if (positional.size() != 3)
        return QStringLiteral("нужны папка, таблица и файл, из которого брать диски");
    if (update && updateNewer)
        return QStringLiteral("--update и --update-newer вместе не бывают");
    parsed.folder = positional[0];
    parsed.table = positional[1];
    parsed.source = positional[2];
    parsed.duplicates = update        ? DuplicateChoice::Update
                        : updateNewer ? DuplicateChoice::UpdateNewer
                                      : DuplicateChoice::Skip;
    return {};
}

// --map NAM=Title,DAT=3: a column by its title (letter case aside) or its
// number from 1. An error text when a name or column is unknown.
QString applyMap(const QString& map, const QStringList& columns, ImportMapping& mapping)
{
    if (map.isEmpty())
        return {};
    // A title that contains a comma is cut apart here, so such a column has to be given by its
    // number.
    for (const QString& pair : map.split(u',')) {
        const qsizetype equals = pair.indexOf(u'=');
        // Also refuses a pair with nothing before the equals sign, and the empty pair a trailing
        // comma leaves. Only the first equals sign divides, so a title may contain others.
        if (equals <= 0)
            return QStringLiteral("в --map ожидалось ПОЛЕ=СТОЛБЕЦ, а не «%1»").arg(pair);
        const QString name = pair.left(equals).trimmed();
        const QString column = pair.mid(equals + 1).trimmed();
        std::optional<schema::Field> field;
        for (int f = 0; f < schema::TableColumnCount; ++f) {
            if (schema::fieldName(schema::Field(f)).compare(name, Qt::CaseInsensitive) == 0)
                field = schema::Field(f);
        }
        if (!field)
            return QStringLiteral("в каталоге нет поля %1 (есть NAM, TYP, GEN, OWN, WHER, DAT, "
                                  "DAT2, COMM)")
                .arg(name);
        // -1 stands for no column: DAT= with nothing after it clears a guessed column, while NAM=
        // leads to the refusal in runImport.
        int index = -1;
        if (!column.isEmpty()) {
            for (int c = 0; c < int(columns.size()); ++c) {
                if (columns[c].compare(column, Qt::CaseInsensitive) == 0) {
                    index = c;
                    break;
                }
            }
            bool number = false;
            const int n = column.toInt(&number);
            // A title wins over a number: DAT=3 picks a column titled 3 if there is one, otherwise
            // the third column, index 2. 0 and numbers beyond the last column are refused.
            if (index < 0 && number && n >= 1 && n <= int(columns.size()))
                index = n - 1;
            if (index < 0)
                return QStringLiteral("в файле нет столбца «%1» (есть: %2)")
                    .arg(column, columns.join(QStringLiteral(", ")));
        }
        mapping[*field] = index;
    }
    return {};
}

} // namespace

int runImport(const QStringList& arguments, QTextStream& out, QTextStream& errors)
{
    Arguments args;
    if (const QString problem = parse(arguments, args); !problem.isEmpty()) {
        errors << "korvel-sql --import: " << problem << "\nusage:\n" << ImportUsage;
        return 2;
    }
    try {
        QString folder = QDir(args.folder).absolutePath();
        // The table's path is made by plain joining below, so the folder must end in a slash.
        if (!folder.endsWith(u'/'))
            folder += u'/';
        Connection connection;
        connection.setFolder(folder);
        connection.connect();
        refuseCatalogueAsSource(args.source, folder + args.table);
        const auto source = openImportSource(args.source);

        ImportSettings settings;
        // The guess comes first and --map is laid over it, so fields that --map does not mention
        // keep their guessed column.
        settings.mapping = guessMapping(source->columns(), source->firstRowTitles());
        if (const QString problem = applyMap(args.map, source->columns(), settings.mapping);
            !problem.isEmpty()) {
            errors << "korvel-sql --import: " << problem << '\n';
            return 2;
        }
        // Checked only after both steps, since either the guess or --map may supply the name
        // column.
        if (settings.mapping[schema::Field::Nam] < 0) {
            errors << "korvel-sql --import: ни один столбец файла не назван как название диска; "
                      "укажите его: --map NAM=СТОЛБЕЦ\n";
            return 2;
        }
        settings.duplicates = args.duplicates;
        settings.owner = args.owner.isEmpty() ? loginName() : args.owner;
        settings.today = QDate::currentDate();

        Query query(connection);
        // The discs already in the table are read for the plan, so a missing table has to be
        // created before that.
        if (!QFileInfo::exists(folder + args.table))
            executeStatement(query, QStringLiteral("create table ") + args.table +
                                        QLatin1Char(' ') + schema::createColumns());
        const CatalogueDiscs discs = CatalogueDiscs::read(query, args.table);
        const auto plan = planImport(discs, *source, settings);
        // One refused row stops the whole import: the list and the summary go to errors, and
        // applyImport is not reached.
        if (!plan->refused.empty()) {
            errors << refusedList(*plan);
            errors << summary(*plan) << " Ничего не записано.\n";
            return 1;
        }
        applyImport(query, args.table, *plan);
        out << summary(*plan) << '\n';
        return 0;
    } catch (const StoreError& error) {
        errors << error.text() << '\n';
        return 1;
    }
}

} // namespace korvel
