// SPDX-License-Identifier: GPL-3.0-or-later
// The grid over a catalogue of 100 000 discs: what the user waits for when the
// view query runs, when a screenful is drawn, and at each key of quick search.
//
// BM_EngineOpen is the engine's own time for the view query; the grid
// benchmarks report `x_engine`, their time as a multiple of it, so a model that
// did work per row at a reset would show at once.
//
//   build/bench/bench_grid --benchmark_counters_tabular=true

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "store/engine/Connection.h"
#include "store/engine/FileSystem.h"
#include "store/engine/Query.h"
#include "store/engine/SqlValue.h"
#include "store/engine/TableWriter.h"
#include "ui/AppState.h"
#include "view/CatalogueGrid.h"
#include "view/CatalogueModel.h"

namespace korvel {
namespace {

constexpr int Discs = 100000;

class Catalogue
{
public:
    Catalogue()
    {
        connection_.setConnectionText(Connection::connectionTextFor(folder()));
        connection_.connect();
        Query create(connection_);
        create.addLine(QStringLiteral("create table discs.dbf ( NAM char(100), TYP char(100), GEN "
                                      "char(100), OWN char(100), WHER char(100), DAT date, DAT2 "
                                      "date, COMM memo)"));
        create.execute();

        const QStringList people{"Анна", "Борис", "Виктор", "Галина", "O'Hara", "Иван"};
        const QStringList types{"Игры", "Софт", "Видео", "Музыка", "Аудио CD"};
        const QStringList words{"Звёздные", "войны", "Мастер", "Rock", "Collection",
                                "Ночной",   "дозор", "Best",   "Том",  "Сборник"};
        RealFileSystem files;
        TableWriter writer(files, folder() + QStringLiteral("discs.dbf"), QDate::currentDate());
        std::vector<TableWriter::Row> batch;
        for (int i = 0; i < Discs; ++i) {
            TableWriter::Row row = writer.blankRow();
            writer.set(row, 0,
                       SqlValue::ofText(words[i % 10] + u' ' + words[(i / 10) % 10] + u' ' +
                                        QString::number(i)));
            writer.set(row, 1, SqlValue::ofText(types[i % types.size()]));
            writer.set(row, 2, SqlValue::ofText(QStringLiteral("Жанр %1").arg(i % 37)));
            writer.set(row, 3, SqlValue::ofText(people[i % people.size()]));
            writer.set(row, 4, SqlValue::ofText(people[(i * 5) % people.size()]));
            writer.set(row, 5, SqlValue::ofDate(QDate(2019, 1, 1).addDays(i % 2500)));
            if (i % 5 == 0)
                writer.set(row, 6, SqlValue::ofDate(QDate(2019, 2, 1).addDays(i % 2500)));
            batch.push_back(std::move(row));
            if (batch.size() == 5000 || i == Discs - 1) {
                writer.append(batch);
                batch.clear();
            }
        }
        state.catalogue = CatalogueState::Open;
        state.BaseFile = QStringLiteral("discs.dbf");
    }

    QString folder() const { return dir_.path() + u'/'; }
    Connection& connection() { return connection_; }

    // The view query with a sort, as a title click runs it.
    static void setView(Query& query, const QString& order)
    {
        query.close();
        query.clearLines();
        query.addLine(QStringLiteral("select * from discs.dbf"));
        if (!order.isEmpty())
            query.addLine(order);
    }

    AppState state;
    double engineSeconds = 0;

private:
    QTemporaryDir dir_;
    Connection connection_;
};

Catalogue& catalogue()
{
    static Catalogue instance;
    return instance;
}

void reportRatio(benchmark::State& run, double seconds)
{
    const double engine = catalogue().engineSeconds;
    if (engine > 0)
        run.counters["x_engine"] = seconds / run.iterations() / engine;
}

double elapsed(const std::chrono::steady_clock::time_point& since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The engine alone: the view query sorted by title, opened.
void BM_EngineOpen(benchmark::State& run)
{
    Query query(catalogue().connection());
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : run) {
        Catalogue::setView(query, QStringLiteral("order by nam"));
        query.open();
    }
    catalogue().engineSeconds = elapsed(start) / run.iterations();
    run.counters["rows"] = query.rowCount();
}
BENCHMARK(BM_EngineOpen)->Unit(benchmark::kMillisecond)->Iterations(5);

// A title click on the grid: the sorted view query through the grid, its model
// reset and the grid following the first row.
void BM_TitleClickSort(benchmark::State& run)
{
    Query query(catalogue().connection());
    CatalogueGrid grid(query, catalogue().state);
    grid.resize(917, 400);
    query.setObserver([&grid](Query::Event event) {
        grid.catalogue()->queryEvent(event);
        grid.queryEvent(event);
    });
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : run) {
        Catalogue::setView(query, QStringLiteral("order by nam"));
        query.open();
    }
    reportRatio(run, elapsed(start));
    query.setObserver({});
}
BENCHMARK(BM_TitleClickSort)->Unit(benchmark::kMillisecond)->Iterations(5);

// The model's own share of a reset, on a query already open.
void BM_ModelReset(benchmark::State& run)
{
    Query query(catalogue().connection());
    Catalogue::setView(query, {});
    query.open();
    CatalogueModel model(query, catalogue().state);
    for (auto _ : run) {
        model.queryEvent(Query::Event::Opened);
        benchmark::DoNotOptimize(model.rowCount());
    }
}
BENCHMARK(BM_ModelReset)->Unit(benchmark::kMicrosecond);

// Everything a screenful of 40 rows asks of the model, deep in the table.
void BM_ScreenfulData(benchmark::State& run)
{
    Query query(catalogue().connection());
    Catalogue::setView(query, {});
    query.open();
    CatalogueModel model(query, catalogue().state);
    int top = 0;
    for (auto _ : run) {
        top = (top + 7919) % (Discs - 40);
        for (int row = top; row < top + 40; ++row)
            for (int column = 0; column < CatalogueModel::ColumnCount; ++column)
                for (int role : {int(Qt::DisplayRole), int(Qt::FontRole),
                                 int(Qt::TextAlignmentRole), int(Qt::ForegroundRole)})
                    benchmark::DoNotOptimize(model.data(model.index(row, column), role));
    }
}
BENCHMARK(BM_ScreenfulData)->Unit(benchmark::kMicrosecond);

// One key of quick search: locate by title prefix on the sorted view and the
// grid moving to it. The prefixes are the worst cases: a match near the end of
// the view, and no match at all (every row is looked at).
void BM_QuickSearchKeystroke(benchmark::State& run)
{
    Query query(catalogue().connection());
    CatalogueGrid grid(query, catalogue().state);
    grid.resize(917, 400);
    query.setObserver([&grid](Query::Event event) {
        grid.catalogue()->queryEvent(event);
        grid.queryEvent(event);
    });
    Catalogue::setView(query, QStringLiteral("order by nam"));
    query.open();
    const QStringList prefixes{QStringLiteral("Сборник Сборник 9999"), QStringLiteral("Я"),
                               QStringLiteral("ЗВЁЗДНЫЕ ВОЙНЫ 100")};
    int i = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : run)
        benchmark::DoNotOptimize(
            query.locatePrefix(QStringLiteral("NAM"), prefixes[i++ % prefixes.size()]));
    reportRatio(run, elapsed(start));
    query.setObserver({});
}
BENCHMARK(BM_QuickSearchKeystroke)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace korvel

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    korvel::catalogue();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
