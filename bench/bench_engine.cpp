// SPDX-License-Identifier: GPL-3.0-or-later
// The table engine on catalogues of 1 000, 10 000 and 100 000 discs (and
// 1 000 000 with KORVEL_BENCH_MILLION=1), on the real files of a temporary
// folder.
//
// Every benchmark reports its time per run against two yardsticks measured in
// the same run on the same files (table and memo file):
//   x_cat    reading the files from the page cache into one reused 1 MiB
//            buffer, what `cat` does: the limit the goals are set against;
//   x_fresh  reading them into a freshly allocated buffer each time, which
//            pays a page fault per 4 KiB (what every statement once cost).
// goal_x_cat is the goal for that benchmark as a multiple of x_cat: 3 for a
// scan, filter, distinct or count, 10 for an order by, 5 for the add
// sequence, 3 for an update or delete by title.
//
//   build/bench/bench_engine --benchmark_counters_tabular=true
//   build/bench/bench_engine --make-catalogue FOLDER ROWS   (for bench/sql_vs_dbfread.sh)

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
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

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

// Fills folder/discs.dbf with discs rows through the engine's own writer in
// large batches: the same bytes as inserts, without a file sync per disc.
void makeCatalogue(Connection& connection, const QString& folder, int discs)
{
    {
        Query create(connection);
        create.addLine(QStringLiteral("create table discs.dbf ") + Columns);
        create.execute();
    }
    RealFileSystem files;
    TableWriter writer(files, folder + QStringLiteral("discs.dbf"), QDate::currentDate());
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
                   SqlValue::ofText(lent ? household.people[(i * 3 + 1) % household.people.size()]
                                         : owner));
        writer.set(row, 5, SqlValue::ofDate(first.addDays((i * 13) % 2500)));
        if (lent)
            writer.set(row, 6, SqlValue::ofDate(first.addDays((i * 13) % 2500 + 30)));
        if (i % 10 == 0)
            writer.set(
                row, 7,
                SqlValue::ofText(QStringLiteral("Комментарий к диску %1\r\nвторая строка").arg(i)));
        batch.push_back(std::move(row));
        if (batch.size() == 5000 || i == discs - 1) {
            writer.append(batch);
            batch.clear();
        }
    }
}

// Reads a file to its end into buffer (reused) or, when buffer is null, into
// a buffer allocated for the whole file.
qint64 readWhole(const QString& path, std::vector<char>* buffer)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    qint64 total = 0;
    if (buffer) {
        for (ssize_t got; (got = ::read(fd, buffer->data(), buffer->size())) > 0;)
            total += got;
    } else {
        QByteArray bytes(QFile(path).size(), Qt::Uninitialized);
        for (ssize_t got; total < bytes.size() && (got = ::read(fd, bytes.data() + total,
                                                                size_t(bytes.size() - total))) > 0;)
            total += got;
        benchmark::DoNotOptimize(bytes.data());
    }
    ::close(fd);
    return total;
}

class Catalogue
{
public:
    explicit Catalogue(int discs) : discs_(discs)
    {
        connection_.setConnectionText(Connection::connectionTextFor(folder()));
        connection_.connect();
        makeCatalogue(connection_, folder(), discs);
        // A catalogue written a while ago, as the one Korvel opens at start.
        for (const QString& file : {path(), memoPath()}) {
            const QByteArray name = QFile::encodeName(file);
            struct timespec times[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
            ::utimensat(AT_FDCWD, name.constData(), times, 0);
        }
    }

    int discs() const { return discs_; }
    QString folder() const { return dir_.path() + u'/'; }
    QString path() const { return folder() + QStringLiteral("discs.dbf"); }
    QString memoPath() const { return folder() + QStringLiteral("discs.dbt"); }
    Connection& connection() { return connection_; }
    qint64 fileSize() const { return QFile(path()).size(); }

    void run(const QString& statement)
    {
        Query query(connection_);
        query.addLine(statement);
        query.execute();
    }

    // Seconds to read table and memo file as cat does: one reused buffer.
    double catSeconds() { return best(catSeconds_, true); }
    // Seconds to read them into fresh buffers.
    double freshSeconds() { return best(freshSeconds_, false); }

private:
    double best(double& kept, bool reused)
    {
        if (kept > 0)
            return kept;
        std::vector<char> buffer(1 << 20);
        double fastest = 1e9;
        for (int attempt = 0; attempt < 7; ++attempt) {
            const auto start = std::chrono::steady_clock::now();
            readWhole(path(), reused ? &buffer : nullptr);
            readWhole(memoPath(), reused ? &buffer : nullptr);
            fastest = std::min(
                fastest,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        kept = fastest;
        return kept;
    }

    int discs_;
    QTemporaryDir dir_;
    Connection connection_;
    double catSeconds_ = 0;
    double freshSeconds_ = 0;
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

// Runs body once per iteration, timing it by hand, and reports it against
// both yardsticks and the goal.
template <typename Body>
void measure(benchmark::State& state, Catalogue& cat, double goal, Body body)
{
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        body();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const double perRun = total / static_cast<double>(state.iterations());
    state.counters["x_cat"] = perRun / cat.catSeconds();
    state.counters["x_fresh"] = perRun / cat.freshSeconds();
    state.counters["goal_x_cat"] = goal;
    state.counters["rows"] = cat.discs();
}

void openAndCount(benchmark::State& state, const QStringList& lines, double goal = 3)
{
    Catalogue& cat = catalogue(static_cast<int>(state.range(0)));
    Query query(cat.connection());
    for (const QString& line : lines)
        query.addLine(line);
    query.open(); // the first statement reads the files; BM_FirstSelect times that
    measure(state, cat, goal, [&] {
        query.close();
        query.open();
        benchmark::DoNotOptimize(query.rowCount());
    });
}

void BM_ReadCat(benchmark::State& state)
{
    Catalogue& cat = catalogue(static_cast<int>(state.range(0)));
    std::vector<char> buffer(1 << 20);
    measure(state, cat, 1, [&] {
        benchmark::DoNotOptimize(readWhole(cat.path(), &buffer));
        benchmark::DoNotOptimize(readWhole(cat.memoPath(), &buffer));
    });
}

void BM_ReadFresh(benchmark::State& state)
{
    Catalogue& cat = catalogue(static_cast<int>(state.range(0)));
    measure(state, cat, 0, [&] {
        benchmark::DoNotOptimize(readWhole(cat.path(), nullptr));
        benchmark::DoNotOptimize(readWhole(cat.memoPath(), nullptr));
    });
}

// The first statement of a connection (at start, or after another program
// changed the files): the table read whole into fresh memory.
void BM_FirstSelect(benchmark::State& state)
{
    Catalogue& cat = catalogue(static_cast<int>(state.range(0)));
    measure(state, cat, 3, [&] {
        Connection connection;
        connection.setConnectionText(Connection::connectionTextFor(cat.folder()));
        Query query(connection);
        query.addLine(QStringLiteral("select * from discs.dbf"));
        query.open();
        benchmark::DoNotOptimize(query.rowCount());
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

void BM_WhereWherNotOwn(benchmark::State& state)
{
    openAndCount(state,
                 {QStringLiteral("select * from discs.dbf"), QStringLiteral("where wher<>'Анна'")});
}

void BM_WhereDat2Null(benchmark::State& state)
{
    openAndCount(state, {QStringLiteral("select * from discs.dbf where dat2 < '01.01.2020'")});
}

void BM_OrderByNam(benchmark::State& state)
{
    openAndCount(state, {QStringLiteral("select * from discs.dbf"), QStringLiteral("order by nam")},
                 10);
}

void BM_OrderByDat2(benchmark::State& state)
{
    openAndCount(state,
                 {QStringLiteral("select * from discs.dbf"), QStringLiteral("order by dat2")}, 10);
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
    measure(state, cat, 5, [&] {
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
    measure(state, cat, 3, [&] { update.execute(); });
}

// Quick search for a title prefix that no disc has: every row is looked at.
void BM_LocateMissingPrefix(benchmark::State& state)
{
    Catalogue& cat = catalogue(static_cast<int>(state.range(0)));
    Query main(cat.connection());
    main.addLine(QStringLiteral("select * from discs.dbf"));
    main.open();
    measure(state, cat, 3, [&] {
        benchmark::DoNotOptimize(main.locateTitlePrefix(QStringLiteral("Ёжик в тумане")));
    });
}

// Deletes one disc by its title, a different one each time (the last
// benchmark of each size, as it leaves the discs it deleted marked).
void BM_DeleteOneTitle(benchmark::State& state)
{
    Catalogue& cat = catalogue(static_cast<int>(state.range(0)));
    Query remove(cat.connection());
    int next = 1;
    const Household household;
    measure(state, cat, 3, [&] {
        remove.clearLines();
        remove.addLine(QStringLiteral("delete from discs.dbf where nam='%1'")
                           .arg(household.title(next++ % cat.discs())));
        remove.execute();
    });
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

void sizes(benchmark::internal::Benchmark* bench)
{
    bench->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
    const char* million = std::getenv("KORVEL_BENCH_MILLION");
    if (million && std::strcmp(million, "1") == 0)
        bench->Arg(1000000);
}

BENCHMARK(BM_ReadCat)->Apply(sizes);
BENCHMARK(BM_ReadFresh)->Apply(sizes);
BENCHMARK(BM_FirstSelect)->Apply(sizes);
BENCHMARK(BM_SelectAll)->Apply(sizes);
BENCHMARK(BM_WhereOwn)->Apply(sizes);
BENCHMARK(BM_WhereWherNotOwn)->Apply(sizes);
BENCHMARK(BM_WhereDat2Null)->Apply(sizes);
BENCHMARK(BM_OrderByNam)->Apply(sizes);
BENCHMARK(BM_OrderByDat2)->Apply(sizes);
BENCHMARK(BM_DistinctGen)->Apply(sizes);
BENCHMARK(BM_CountTitle)->Apply(sizes);
BENCHMARK(BM_LocateMissingPrefix)->Apply(sizes);
BENCHMARK(BM_AddSequence)->Apply(sizes);
BENCHMARK(BM_UpdateOneTitle)->Apply(sizes);
BENCHMARK(BM_DeleteOneTitle)->Apply(sizes);
BENCHMARK(BM_SnapshotMemory)->Apply(sizes)->Iterations(1);

} // namespace
} // namespace korvel

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--make-catalogue") == 0) {
        korvel::ShortDate::setFormatForTesting(QStringLiteral("dd.MM.yyyy"));
        QString folder = QString::fromLocal8Bit(argv[2]);
        if (!folder.endsWith(u'/'))
            folder += u'/';
        korvel::Connection connection;
        connection.setConnectionText(korvel::Connection::connectionTextFor(folder));
        connection.connect();
        korvel::makeCatalogue(connection, folder, std::atoi(argv[3]));
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
