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
// scan, filter, distinct or count, 10 for an order by, 8 for own discs in
// title order, 5 for the add sequence, 3 for an update or delete by title.
//
//   build/bench/bench_engine --benchmark_counters_tabular=true
//   build/bench/bench_engine --make-catalogue FOLDER ROWS [--packed]
//            (for bench/sql_vs_dbfread.sh and bench_window; --packed: no deleted rows)

#include "store/engine/Connection.h"
#include "store/engine/FileSystem.h"
#include "store/engine/Query.h"
#include "store/engine/ShortDate.h"
#include "store/engine/SqlValue.h"
#include "store/engine/TableWriter.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QSet>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace korvel {
namespace {

const QString Columns =
    QStringLiteral("( NAM char(100), TYP char(100), GEN char(100), OWN "
                   "char(100), WHER char(100), DAT date, DAT2 date, COMM memo)");

// Catalogue contents as a household's: titles repeat (a series, the same
// film on several discs, a box of CDs), hold punctuation (": - ( # ! quotes"),
// Latin and Cyrillic words with «ё», letter case varies; most discs are the
// user's own, one in five lent, one in ten with a comment; a small share of
// the rows is marked deleted. A fixed seed makes the same catalogue every time.
class Household
{
public:
    static constexpr std::uint32_t Seed = 20261220;

    explicit Household(int discs) : random_(Seed)
    {
        // About 7 distinct titles in 100 discs, as a real catalogue has.
        const int pool = std::max(50, int(std::lround(discs * 0.0707)));
        std::vector<QString> titles;
        titles.reserve(size_t(pool));
        QSet<QString> seen;
        while (int(titles.size()) < pool) {
            QString title = makeTitle();
            if (!seen.contains(title)) {
                seen.insert(title);
                titles.push_back(std::move(title));
            }
        }
        // Each title once (in a shuffled order), the rest drawn with a skew:
        // a few titles come many times, most a few times.
        titleOf_.reserve(size_t(discs));
        for (int i = 0; i < discs; ++i) {
            if (i < pool) {
                titleOf_.push_back(i);
            } else {
                const double u = double(next() % 1000000) / 1000000.0;
                titleOf_.push_back(int(double(pool) * u * u));
            }
        }
        for (int i = std::min(discs, pool) - 1; i > 0; --i)
            std::swap(titleOf_[size_t(i)], titleOf_[next() % std::uint32_t(i + 1)]);
        titles_ = std::move(titles);
    }

    QString title(int disc) const { return titles_[size_t(titleOf_[size_t(disc)])]; }
    int distinctTitles() const { return int(titles_.size()); }

    // The user (the owner in base.ini) owns 86 discs in 100.
    QString owner(int disc) const
    {
        return disc % 50 < 43 ? people[0] : people[1 + size_t(disc) % (people.size() - 1)];
    }

    std::vector<QString> people = {QStringLiteral("Анна"),    QStringLiteral("Борис"),
                                   QStringLiteral("Виктор"),  QStringLiteral("Галина"),
                                   QStringLiteral("Дмитрий"), QStringLiteral("Елена"),
                                   QStringLiteral("O'Hara"),  QStringLiteral("Пётр")};
    std::vector<QString> types = {QStringLiteral("Игры"), QStringLiteral("Софт"),
                                  QStringLiteral("Видео"), QStringLiteral("Музыка"),
                                  QStringLiteral("Аудио CD")};

private:
    std::uint32_t next() { return std::uint32_t(random_()); }
    const QString& pick(const std::vector<QString>& words)
    {
        return words[next() % std::uint32_t(words.size())];
    }

    QString makeTitle()
    {
        static const std::vector<QString> words = {
            QStringLiteral("Звёздные"), QStringLiteral("войны"),
            QStringLiteral("Ёлки"),     QStringLiteral("Тёмный"),
            QStringLiteral("рыцарь"),   QStringLiteral("Мастер"),
            QStringLiteral("и"),        QStringLiteral("Маргарита"),
            QStringLiteral("Ночной"),   QStringLiteral("дозор"),
            QStringLiteral("Сборник"),  QStringLiteral("лучших"),
            QStringLiteral("песен"),    QStringLiteral("Ёжик"),
            QStringLiteral("в"),        QStringLiteral("тумане"),
            QStringLiteral("Брат"),     QStringLiteral("Щит"),
            QStringLiteral("Rock"),     QStringLiteral("Collection"),
            QStringLiteral("Best"),     QStringLiteral("of"),
            QStringLiteral("the"),      QStringLiteral("Matrix"),
            QStringLiteral("Lord"),     QStringLiteral("Rings"),
            QStringLiteral("Office"),   QStringLiteral("Windows"),
            QStringLiteral("Linux"),    QStringLiteral("Doom"),
            QStringLiteral("Quake"),    QStringLiteral("Heroes"),
            QStringLiteral("Star"),     QStringLiteral("Wars"),
            QStringLiteral("ёжики"),    QStringLiteral("весёлые"),
            QStringLiteral("ДЖАЗ"),     QStringLiteral("jazz"),
            QStringLiteral("Live"),     QStringLiteral("Мультфильмы"),
            QStringLiteral("Сказки"),   QStringLiteral("Классика")};
        QString words2 = pick(words) + u' ' + pick(words);
        switch (next() % 12) {
        case 0:
            return pick(words) + QStringLiteral(": ") + words2;
        case 1:
            return words2 + QStringLiteral(" - ") + pick(words) + QStringLiteral(" (") +
                   QString::number(1980 + next() % 45) + u')';
        case 2:
            return words2 + QStringLiteral(" #") + QString::number(1 + next() % 60);
        case 3:
            return words2 + u'!';
        case 4:
            return u'«' + words2 + QStringLiteral("» ") + QString::number(1 + next() % 30);
        case 5:
            return u'"' + words2 + QStringLiteral("\" ") + pick(words);
        case 6:
            return words2 + QStringLiteral(": ") + pick(words) + QStringLiteral(", часть ") +
                   QString::number(1 + next() % 12);
        case 7:
            return words2.toLower() + u' ' + QString::number(next() % 500);
        case 8:
            return words2 + u' ' + pick(words) + QStringLiteral(" (CD") +
                   QString::number(1 + next() % 4) + u')';
        case 9:
            return pick(words) + QStringLiteral("'s ") + words2;
        default:
            return words2 + u' ' + pick(words) + u' ' + QString::number(next() % 2000);
        }
    }

    std::mt19937 random_;
    std::vector<QString> titles_;
    std::vector<int> titleOf_;
};

// Marks one row in 40 deleted, in the file's bytes, as a deletion does.
void markSomeDeleted(const QString& path, int discs)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return;
    const QByteArray header = file.read(12);
    const int headerLength = uchar(header[8]) | (uchar(header[9]) << 8);
    const int recordLength = uchar(header[10]) | (uchar(header[11]) << 8);
    for (int i = 17; i < discs; i += 40) {
        file.seek(headerLength + qint64(i) * recordLength);
        file.write("*", 1);
    }
}

// Fills folder/discs.dbf with discs rows through the engine's own writer in
// large batches: the same bytes as inserts, without a file sync per disc.
// Unless packed, a share of the rows is left marked deleted.
void makeCatalogue(Connection& connection, const QString& folder, int discs, bool packed = false)
{
    {
        Query create(connection);
        create.addLine(QStringLiteral("create table discs.dbf ") + Columns);
        create.execute();
    }
    RealFileSystem files;
    TableWriter writer(files, folder + QStringLiteral("discs.dbf"), QDate::currentDate());
    const Household household(discs);
    const QDate first(2019, 1, 1);
    std::vector<TableWriter::Row> batch;
    for (int i = 0; i < discs; ++i) {
        TableWriter::Row row = writer.blankRow();
        const QString owner = household.owner(i);
        const bool lent = i % 5 == 0;
        writer.set(row, 0, SqlValue::ofText(household.title(i)));
        writer.set(row, 1, SqlValue::ofText(household.types[size_t(i) % household.types.size()]));
        writer.set(row, 2, SqlValue::ofText(QStringLiteral("Жанр %1").arg(i % 37)));
        writer.set(row, 3, SqlValue::ofText(owner));
        writer.set(
            row, 4,
            SqlValue::ofText(lent ? household.people[size_t(i * 3 + 1) % household.people.size()]
                                  : owner));
        writer.set(row, 5, SqlValue::ofDate(first.addDays((i * 13) % 2500)));
        if (lent)
            writer.set(row, 6, SqlValue::ofDate(first.addDays((i * 13) % 2500 + 30)));
        if (i % 10 == 0)
            writer.set(
                row, 7,
                SqlValue::ofText(
                    QStringLiteral("Комментарий к диску %1, «подарок»\r\nвторая строка").arg(i)));
        batch.push_back(std::move(row));
        if (batch.size() == 5000 || i == discs - 1) {
            writer.append(batch);
            batch.clear();
        }
    }
    if (!packed)
        markSomeDeleted(folder + QStringLiteral("discs.dbf"), discs);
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
    explicit Catalogue(int discs) : discs_(discs), household_(discs)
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
    // Disc i's title as a quoted literal.
    QString titleLiteral(int disc) const
    {
        return u'\'' + household_.title(disc % discs_).replace(u'\'', QStringLiteral("''")) + u'\'';
    }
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
    Household household_;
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

// A statement on a connection of its own, as korvel-sql runs it: the files
// are read for it (no version is kept from an earlier one). keeps: a
// connection that keeps the version it reads, as the window's does when it
// reads the table again after another program changed it.
void firstStatement(benchmark::State& state, const QStringList& lines, double goal,
                    bool keeps = false)
{
    Catalogue& cat = catalogue(static_cast<int>(state.range(0)));
    measure(state, cat, goal, [&] {
        Connection connection;
        connection.setConnectionText(Connection::connectionTextFor(cat.folder()));
        connection.setKeepsTableVersions(keeps);
        Query query(connection);
        for (const QString& line : lines)
            query.addLine(line);
        query.open();
        benchmark::DoNotOptimize(query.rowCount());
    });
}

void BM_SelectAll(benchmark::State& state)
{
    firstStatement(state, {QStringLiteral("select * from discs.dbf")}, 3);
}

// A connection that keeps what it reads, as the window's reading the table
// again after another program changed it.
void BM_SelectAllKeeping(benchmark::State& state)
{
    firstStatement(state, {QStringLiteral("select * from discs.dbf")}, 3, true);
}

// The same on the connection's kept version, as the window opens its view again.
void BM_SelectAllKept(benchmark::State& state)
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

// The title order from the files, as korvel-sql sorts them.
void BM_OrderByNam(benchmark::State& state)
{
    firstStatement(state,
                   {QStringLiteral("select * from discs.dbf"), QStringLiteral("order by nam")}, 10);
}

// The title order of the kept version again, as the window's title click.
void BM_OrderByNamKept(benchmark::State& state)
{
    openAndCount(state, {QStringLiteral("select * from discs.dbf"), QStringLiteral("order by nam")},
                 10);
}

// Own discs (86 in 100) in title order, as korvel-sql runs it.
void BM_WhereOwnOrderByNam(benchmark::State& state)
{
    firstStatement(state,
                   {QStringLiteral("select * from discs.dbf where own='Анна'"),
                    QStringLiteral("order by nam")},
                   8);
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

void BM_DistinctNam(benchmark::State& state)
{
    openAndCount(state, {QStringLiteral("select distinct nam from discs.dbf")});
}

void BM_CountTitle(benchmark::State& state)
{
    Catalogue& cat = catalogue(static_cast<int>(state.range(0)));
    openAndCount(state, {QStringLiteral("select count (1) from discs.dbf where nam = %1")
                             .arg(cat.titleLiteral(4242))});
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

// The window's table version is kept: a change is timed from there, as the
// user makes it, and not with the first read of the files.
void readOnce(Catalogue& cat)
{
    Query first(cat.connection());
    first.addLine(QStringLiteral("select count (1) from discs.dbf"));
    first.open();
    benchmark::DoNotOptimize(first.rowCount());
}

// Lends and returns the discs of one title by turns, so that every run
// changes their bytes (a statement that changes nothing writes nothing).
void BM_UpdateOneTitle(benchmark::State& state)
{
    Catalogue& cat = catalogue(static_cast<int>(state.range(0)));
    readOnce(cat);
    Query lend(cat.connection());
    lend.addLine(QStringLiteral("update discs.dbf set dat2='20.12.2026', wher='Борис' "
                                "where nam=%1")
                     .arg(cat.titleLiteral(72)));
    Query giveBack(cat.connection());
    giveBack.addLine(QStringLiteral("update discs.dbf set dat2=NULL, wher='Анна' where nam=%1")
                         .arg(cat.titleLiteral(72)));
    bool lent = false;
    measure(state, cat, 3, [&] {
        (lent ? giveBack : lend).execute();
        lent = !lent;
    });
}

// Quick search for a title prefix that no disc has: every row is looked at.
void BM_LocateMissingPrefix(benchmark::State& state)
{
    Catalogue& cat = catalogue(static_cast<int>(state.range(0)));
    Query main(cat.connection());
    main.addLine(QStringLiteral("select * from discs.dbf"));
    main.open();
    measure(state, cat, 3, [&] {
        benchmark::DoNotOptimize(
            main.locatePrefix(QStringLiteral("NAM"), QStringLiteral("Ёжик в тумане")));
    });
}

// Deletes one disc by its title, a different one each time (the last
// benchmark of each size, as it leaves the discs it deleted marked).
void BM_DeleteOneTitle(benchmark::State& state)
{
    Catalogue& cat = catalogue(static_cast<int>(state.range(0)));
    readOnce(cat);
    Query remove(cat.connection());
    int next = 1;
    measure(state, cat, 3, [&] {
        remove.clearLines();
        remove.addLine(
            QStringLiteral("delete from discs.dbf where nam=%1").arg(cat.titleLiteral(next++)));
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
BENCHMARK(BM_SelectAll)->Apply(sizes);
BENCHMARK(BM_SelectAllKeeping)->Apply(sizes);
BENCHMARK(BM_SelectAllKept)->Apply(sizes);
BENCHMARK(BM_WhereOwn)->Apply(sizes);
BENCHMARK(BM_WhereWherNotOwn)->Apply(sizes);
BENCHMARK(BM_WhereDat2Null)->Apply(sizes);
BENCHMARK(BM_OrderByNam)->Apply(sizes);
BENCHMARK(BM_OrderByNamKept)->Apply(sizes);
BENCHMARK(BM_WhereOwnOrderByNam)->Apply(sizes);
BENCHMARK(BM_OrderByDat2)->Apply(sizes);
BENCHMARK(BM_DistinctGen)->Apply(sizes);
BENCHMARK(BM_DistinctNam)->Apply(sizes);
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
    if ((argc == 4 || (argc == 5 && std::strcmp(argv[4], "--packed") == 0)) &&
        std::strcmp(argv[1], "--make-catalogue") == 0) {
        korvel::ShortDate::setFormatForTesting(QStringLiteral("dd.MM.yyyy"));
        QString folder = QString::fromLocal8Bit(argv[2]);
        if (!folder.endsWith(u'/'))
            folder += u'/';
        korvel::Connection connection;
        connection.setConnectionText(korvel::Connection::connectionTextFor(folder));
        connection.connect();
        korvel::makeCatalogue(connection, folder, std::atoi(argv[3]), argc == 5);
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
