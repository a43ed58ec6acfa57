// The table engine on catalogues of 1 000, 10 000 and 100 000 discs, on the
// real files of a temporary folder.
//
// Every benchmark reports `x_limit`: its time per run divided by the time it
// takes just to read the table file's bytes into memory (BM_ReadFileBytes),
// the floor no statement over the whole table can beat. The open snapshot's
// heap use is reported by BM_SnapshotMemory as a multiple of the file size.
//
//   build/bench/bench_engine --benchmark_counters_tabular=true

#include "store/engine/Connection.h"
#include "store/engine/FileSystem.h"
#include "store/engine/Query.h"
#include "store/engine/ShortDate.h"
#include "store/engine/SqlValue.h"
#include "store/engine/TableWriter.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <chrono>
#include <map>

namespace korvel {
namespace {

const QString Columns =
    QStringLiteral("( NAM char(100), TYP char(100), GEN char(100), OWN "
                   "char(100), WHER char(100), DAT date, DAT2 date, COMM memo)");

// Plausible catalogue contents: unique titles, a handful of people, a few dozen
// genres, dates over several years, one disc in five lent with a return date,
// one in ten with a comment.
struct Household
{
    QStringList people = {QStringLiteral("Анна"),    QStringLiteral("Борис"),
                          QStringLiteral("Виктор"),  QStringLiteral("Галина"),
                          QStringLiteral("Дмитрий"), QStringLiteral("Елена"),
                          QStringLiteral("O'Hara"),  QStringLiteral("Иван")};
    QStringList types = {QStringLiteral("Игры"), QStringLiteral("Софт"), QStringLiteral("Видео"),
                         QStringLiteral("Музыка"), QStringLiteral("Аудио CD")};
    QStringList words = {QStringLiteral("Звёздные"),   QStringLiteral("войны"),
                         QStringLiteral("Мастер"),     QStringLiteral("Rock"),
                         QStringLiteral("Collection"), QStringLiteral("Ночной"),
                         QStringLiteral("дозор"),      QStringLiteral("Best of"),
                         QStringLiteral("Том"),        QStringLiteral("Сборник")};

    QString title(int i) const
    {
        return words[i % 10] + u' ' + words[(i / 10) % 10] + u' ' + QString::number(i);
    }
};

class Catalogue
{
public:
    explicit Catalogue(int discs) : discs_(discs)
    {
        connection_.setConnectionText(Connection::connectionTextFor(folder()));
        connection_.connect();
        run(QStringLiteral("create table discs.dbf ") + Columns);

        // Rows go in through the engine's own writer in large batches: the
        // same bytes as inserts, without a file sync per disc.
        RealFileSystem files;
        TableWriter writer(files, path());
        const Household household;
        const QDate first(2019, 1, 1);
        std::vector<TableWriter::Row> batch;
        for (int i = 0; i < discs; ++i) {
            TableWriter::Row row = writer.blankRow();
            const QString owner = household.people[(i * 7) % household.people.size()];
            const bool lent = i % 5 == 0;
            writer.set(row, 0, SqlValue::ofText(household.title(i)));
            writer.set(row, 1, SqlValue::ofText(household.types[i % household.types.size()]));
            writer.set(row, 2, SqlValue::ofText(QStringLiteral("Жанр %1").arg(i % 37)));
            writer.set(row, 3, SqlValue::ofText(owner));
            writer.set(row, 4,
                       SqlValue::ofText(
                           lent ? household.people[(i * 3 + 1) % household.people.size()] : owner));
            writer.set(row, 5, SqlValue::ofDate(first.addDays((i * 13) % 2500)));
            if (lent)
                writer.set(row, 6, SqlValue::ofDate(first.addDays((i * 13) % 2500 + 30)));
            if (i % 10 == 0)
                writer.set(row, 7,
                           SqlValue::ofText(QStringLiteral("Комментарий к диску %1\r\n"
                                                           "вторая строка")
                                                .arg(i)));
            batch.push_back(std::move(row));
            if (batch.size() == 5000 || i == discs - 1) {
                writer.append(batch);
                batch.clear();
            }
        }
    }

    int discs() const { return discs_; }
    QString folder() const { return dir_.path() + u'/'; }
    QString path() const { return folder() + QStringLiteral("discs.dbf"); }
    Connection& connection() { return connection_; }
    qint64 fileSize() const { return QFile(path()).size(); }

    void run(const QString& statement)
    {
        Query query(connection_);
        query.addLine(statement);
        query.execute();
    }

    // Seconds to read the table file into memory, the best of a few tries.
    double limitSeconds()
    {
        if (limit_ > 0)
            return limit_;
        double best = 1e9;
        for (int attempt = 0; attempt < 5; ++attempt) {
            QElapsedTimer timer;
            timer.start();
            QFile file(path());
            file.open(QIODevice::ReadOnly);
            benchmark::DoNotOptimize(file.readAll());
            best = std::min(best, timer.nsecsElapsed() / 1e9);
        }
        limit_ = best;
        return limit_;
    }

private:
    int discs_;
    QTemporaryDir dir_;
    Connection connection_;
    double limit_ = 0;
};

Catalogue& catalogue(int discs)
{
    static bool pinned = [] {
        ShortDate::setFormatForTesting(QStringLiteral("dd.MM.yyyy"));
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        return true;
    }();
    (void)pinned;
    static std::map<int, std::unique_ptr<Catalogue>> made;
    auto& slot = made[discs];
    if (!slot)
        slot = std::make_unique<Catalogue>(discs);
    return *slot;
}

// Runs body once per iteration, timing it by hand, and reports x_limit.
template <typename Body> void measure(benchmark::State& state, Catalogue& cat, Body body)
{
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        body();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const double perRun = total / static_cast<double>(state.iterations());
    state.counters["x_limit"] = perRun / cat.limitSeconds();
    state.counters["rows"] = cat.discs();
}

void openAndCount(benchmark::State& state, const QStringList& lines)
{
    Catalogue& cat = catalogue(static_cast<int>(state.range(0)));
    Query query(cat.connection());
    for (const QString& line : lines)
        query.addLine(line);
    measure(state, cat, [&] {
        query.close();
        query.open();
        benchmark::DoNotOptimize(query.rowCount());
    });
}

void BM_ReadFileBytes(benchmark::State& state)
{
    Catalogue& cat = catalogue(static_cast<int>(state.range(0)));
    measure(state, cat, [&] {
        QFile file(cat.path());
        file.open(QIODevice::ReadOnly);
        benchmark::DoNotOptimize(file.readAll());
    });
}

void BM_SelectAll(benchmark::State& state)
{
    openAndCount(state, {QStringLiteral("select * from discs.dbf")});
}

void BM_WhereOwn(benchmark::State& state)
{
    openAndCount(state,
                 {QStringLiteral("select * from discs.dbf"), QStringLiteral("where own='Анна'")});
}

void BM_OrderByNam(benchmark::State& state)
{
    openAndCount(state,
                 {QStringLiteral("select * from discs.dbf"), QStringLiteral("order by nam")});
}

void BM_OrderByDat2(benchmark::State& state)
{
    openAndCount(state,
                 {QStringLiteral("select * from discs.dbf"), QStringLiteral("order by dat2")});
}

void BM_DistinctGen(benchmark::State& state)
{
    openAndCount(state, {QStringLiteral("select distinct gen from discs.dbf")});
}

void BM_CountTitle(benchmark::State& state)
{
    openAndCount(
        state, {QStringLiteral("select count (1) from discs.dbf where nam = 'Мастер Rock 4242'")});
}

// What the add dialog does for one disc: the duplicate test, the insert, and
// the main data set closed and opened again.
void BM_AddSequence(benchmark::State& state)
{
    Catalogue& cat = catalogue(static_cast<int>(state.range(0)));
    Query count(cat.connection());
    Query insert(cat.connection());
    Query main(cat.connection());
    main.addLine(QStringLiteral("select * from discs.dbf"));
    main.open();
    int added = 0;
    measure(state, cat, [&] {
        const QString title = QStringLiteral("Новый диск %1").arg(added++);
        count.close();
        count.clearLines();
        count.addLine(
            QStringLiteral("select count (1) from discs.dbf where nam = '%1'").arg(title));
        count.open();
        insert.clearLines();
        insert.addLine(
            QStringLiteral("insert into discs.dbf (nam, typ, gen, own, wher, dat) "
                           "values('%1', 'Игры', 'Жанр 1', 'Анна', 'Анна', '20.12.2026')")
                .arg(title));
        insert.execute();
        main.close();
        main.open();
        benchmark::DoNotOptimize(main.rowCount());
    });
    // Leave the table as the other benchmarks expect it.
    cat.run(QStringLiteral("delete from discs.dbf where nam='Новый диск 0'"));
}

void BM_UpdateOneTitle(benchmark::State& state)
{
    Catalogue& cat = catalogue(static_cast<int>(state.range(0)));
    Query update(cat.connection());
    update.addLine(QStringLiteral("update discs.dbf set dat='20.12.2026', dat2=NULL, wher='Анна' "
                                  "where nam='Ночной Мастер 72'"));
    measure(state, cat, [&] { update.execute(); });
}

// Heap taken by one open snapshot of the whole table, per byte of table file.
void BM_SnapshotMemory(benchmark::State& state)
{
    Catalogue& cat = catalogue(static_cast<int>(state.range(0)));
    double ratio = 0;
    for (auto _ : state) {
        const size_t before = mallinfo2().uordblks + mallinfo2().hblkhd;
        Query query(cat.connection());
        query.addLine(QStringLiteral("select * from discs.dbf"));
        query.open();
        const size_t after = mallinfo2().uordblks + mallinfo2().hblkhd;
        ratio = static_cast<double>(after - before) / static_cast<double>(cat.fileSize());
        benchmark::DoNotOptimize(query.rowCount());
    }
    state.counters["x_file_size"] = ratio;
    state.counters["rows"] = cat.discs();
}

#define KORVEL_SIZES ->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_ReadFileBytes) KORVEL_SIZES;
BENCHMARK(BM_SelectAll) KORVEL_SIZES;
BENCHMARK(BM_WhereOwn) KORVEL_SIZES;
BENCHMARK(BM_OrderByNam) KORVEL_SIZES;
BENCHMARK(BM_OrderByDat2) KORVEL_SIZES;
BENCHMARK(BM_DistinctGen) KORVEL_SIZES;
BENCHMARK(BM_CountTitle) KORVEL_SIZES;
BENCHMARK(BM_AddSequence) KORVEL_SIZES;
BENCHMARK(BM_UpdateOneTitle) KORVEL_SIZES;
BENCHMARK(BM_SnapshotMemory) KORVEL_SIZES->Iterations(1);

} // namespace
} // namespace korvel

BENCHMARK_MAIN();
