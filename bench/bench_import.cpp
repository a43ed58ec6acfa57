// SPDX-License-Identifier: GPL-3.0-or-later
// Importing a CSV file of 10 000 and 100 000 discs into an empty catalogue,
// against exporting the same discs to that CSV file in the same run:
//   export_ms  select the catalogue, make the grid's texts, write the CSV
//              file (what «Экспорт...» does);
//   import_ms  read that file, decide every row, store the discs (what
//              «Импорт...» does into an empty catalogue);
//   x_export   import_ms / export_ms; the goal is at most 5.
//
// BM_ImportMemory shows the heap an import holds is of the catalogue's size,
// not the source's.
//
//   build/bench/bench_import --benchmark_counters_tabular=true

#include "store/CatalogueExport.h"
#include "store/CatalogueSchema.h"
#include "store/CatalogueStatements.h"
#include "store/QueryStatement.h"
#include "store/engine/Connection.h"
#include "store/engine/Query.h"
#include "store/engine/ShortDate.h"
#include "store/import/CatalogueImport.h"
#include "store/import/ImportSource.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>

namespace korvel {
namespace {

const QString Table = QStringLiteral("discs.dbf");

void connectTo(Connection& connection, const QString& folder)
{
    connection.setFolder(folder);
    connection.connect();
}

// A catalogue of plausible discs: unique titles, a few people, one in five
// lent with a return date, one in ten with a comment of two lines.
void makeCatalogue(const QString& folder, int rows)
{
    Connection connection;
    connectTo(connection, folder);
    Query query(connection);
    executeStatement(query, QStringLiteral("create table ") + Table + QLatin1Char(' ') +
                                schema::createColumns());
    const QStringList people{QStringLiteral("Анна"), QStringLiteral("Борис"),
                             QStringLiteral("O'Hara"), QStringLiteral("Иван")};
    const QStringList types{QStringLiteral("Игры"), QStringLiteral("Видео"),
                            QStringLiteral("Музыка"), QStringLiteral("Аудио CD")};
    std::vector<records::NewDisc> discs;
    discs.reserve(size_t(rows));
    for (int i = 0; i < rows; ++i) {
        records::NewDisc disc;
        disc.title = QStringLiteral("Звёздные войны, часть %1").arg(i);
        disc.type = types[i % types.size()];
        disc.genre = QStringLiteral("Жанр %1").arg(i % 37);
        disc.owner = people[i % people.size()];
        disc.user = i % 5 == 0 ? people[(i + 1) % people.size()] : disc.owner;
        disc.recorded = QDate(2015, 1, 1).addDays(i % 3000);
        if (i % 5 == 0)
            disc.returnBy = disc.recorded.addDays(30);
        if (i % 10 == 0)
            disc.comment = QStringLiteral("Первая строка \"в кавычках\"\nвторая, с запятой");
        discs.push_back(std::move(disc));
    }
    executeStatement(query, records::insertDiscs(Table, discs));
}

// What «Экспорт...» does with the whole catalogue shown.
void exportCatalogue(Connection& connection, const QString& path)
{
    Query query(connection);
    openStatement(query, QStringLiteral("select * from ") + Table);
    ShownDiscs shown;
    shown.titles << QStringLiteral("#");
    for (const schema::GridColumn& column : schema::GridColumns) {
        if (QLatin1String(column.field) != QLatin1String("NUM"))
            shown.titles << QString::fromUtf8(column.title);
    }
    const int comm = query.columnIndex(QStringLiteral("COMM"));
    for (int r = 0; r < query.rowCount(); ++r) {
        QStringList row{QString::number(r + 1)};
        for (int c = 0; c < schema::TableColumnCount - 1; ++c)
            row << query.value(r, c);
        shown.rows << row;
        shown.comments << query.value(r, comm);
    }
    catalogue_export::writeFile(path, catalogue_export::csv(shown.withComments()));
}

struct Phases
{
    double planMs = 0;
    double writeMs = 0;
};

qint64 importInto(const QString& folder, const QString& path, Phases& phases)
{
    Connection connection;
    connectTo(connection, folder);
    Query query(connection);
    executeStatement(query, QStringLiteral("create table ") + Table + QLatin1Char(' ') +
                                schema::createColumns());
    const auto source = import::openImportSource(path);
    import::ImportSettings settings;
    settings.mapping = import::guessMapping(source->columns(), source->firstRowTitles());
    settings.owner = QStringLiteral("Гость");
    settings.today = QDate(2025, 6, 1);
    QElapsedTimer clock;
    clock.start();
    const auto plan =
        import::planImport(import::CatalogueDiscs::read(query, Table), *source, settings);
    phases.planMs += double(clock.nsecsElapsed()) / 1e6;
    clock.restart();
    import::applyImport(query, Table, *plan);
    phases.writeMs += double(clock.nsecsElapsed()) / 1e6;
    return plan->added();
}

void BM_ImportAgainstExport(benchmark::State& state)
{
    ShortDate::setFormatForTesting(QStringLiteral("dd.MM.yyyy"));
    const int rows = int(state.range(0));
    QTemporaryDir from;
    const QString folder = from.path() + QLatin1Char('/');
    makeCatalogue(folder, rows);
    Connection connection;
    connectTo(connection, folder);
    const QString csv = folder + QStringLiteral("discs.csv");
    exportCatalogue(connection, csv); // warm the page cache and the engine's version

    double exportMs = 0;
    double importMs = 0;
    qint64 added = 0;
    Phases phases;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        exportCatalogue(connection, csv);
        exportMs += double(clock.nsecsElapsed()) / 1e6;

        QTemporaryDir into;
        clock.restart();
        added = importInto(into.path() + QLatin1Char('/'), csv, phases);
        importMs += double(clock.nsecsElapsed()) / 1e6;
    }
    if (added != rows)
        state.SkipWithError("the import did not add every disc");
    const double runs = double(state.iterations());
    state.counters["export_ms"] = exportMs / runs;
    state.counters["import_ms"] = importMs / runs;
    state.counters["read_ms"] = phases.planMs / runs;
    state.counters["store_ms"] = phases.writeMs / runs;
    state.counters["x_export"] = importMs / exportMs;
    state.counters["goal_x_export"] = 5;
}

// The heap an import holds, against the size of its source and of the
// catalogue it makes: a CSV of 20 000 discs, each row with a 2 KiB column that
// maps to nothing, so the source is many times the catalogue. The heap in use
// is sampled as the rows are read and once they are stored.
//   heap_mb       the most heap in use above what it was before
//   source_mb     the CSV file
//   catalogue_mb  the table and memo files made
void BM_ImportMemory(benchmark::State& state)
{
    ShortDate::setFormatForTesting(QStringLiteral("dd.MM.yyyy"));
    QTemporaryDir dir;
    const QString csv = dir.path() + QStringLiteral("/wide.csv");
    {
        QFile file(csv);
        file.open(QIODevice::WriteOnly);
        file.write("NAM,TYP,EXTRA\r\n");
        const QByteArray extra(2048, 'x');
        for (int i = 0; i < 20000; ++i)
            file.write(QStringLiteral("Диск %1,CD,").arg(i).toUtf8() + extra + "\r\n");
    }
    double heapMb = 0;
    double catalogueMb = 0;
    for (auto _ : state) {
        QTemporaryDir into;
        const QString folder = into.path() + QLatin1Char('/');
        Connection connection;
        connectTo(connection, folder);
        Query query(connection);
        executeStatement(query, QStringLiteral("create table ") + Table + QLatin1Char(' ') +
                                    schema::createColumns());
        const auto inUse = [] { return double(mallinfo2().uordblks) / (1 << 20); };
        const double before = inUse();
        double most = 0;
        const auto source = import::openImportSource(csv);
        import::ImportSettings settings;
        settings.mapping = import::guessMapping(source->columns(), true);
        settings.owner = QStringLiteral("Гость");
        settings.today = QDate(2025, 6, 1);
        const auto plan = import::planImport(import::CatalogueDiscs::read(query, Table), *source,
                                             settings, [&](qint64, qint64) {
                                                 most = std::max(most, inUse() - before);
                                                 return true;
                                             });
        import::applyImport(query, Table, *plan);
        most = std::max(most, inUse() - before);
        heapMb = most;
        catalogueMb = double(QFileInfo(folder + Table).size() +
                             QFileInfo(folder + QStringLiteral("discs.dbt")).size()) /
                      (1 << 20);
    }
    state.counters["heap_mb"] = heapMb;
    state.counters["source_mb"] = double(QFileInfo(csv).size()) / (1 << 20);
    state.counters["catalogue_mb"] = catalogueMb;
}

BENCHMARK(BM_ImportMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK(BM_ImportAgainstExport)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

} // namespace
} // namespace korvel

BENCHMARK_MAIN();
