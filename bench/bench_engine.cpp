// The table engine on a catalogue of 100 000 discs, on the real files of a
// temporary folder.

#include "store/engine/Connection.h"
#include "store/engine/FileSystem.h"
#include "store/engine/Query.h"
#include "store/engine/ShortDate.h"
#include "store/engine/TableFiles.h"

#include <QLocale>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace korvel {
namespace {

constexpr int Discs = 100000;

// One catalogue of Discs rows, made once per program run and copied for the
// benchmarks that change it.
class Catalogue
{
public:
    static Catalogue& instance()
    {
        static Catalogue catalogue;
        return catalogue;
    }

    QString folder() const { return dir_.path() + u'/'; }
    Connection& connection() { return connection_; }

    // A fresh copy of the big table under name.
    void copyTo(const QString& name)
    {
        RealFileSystem files;
        TableFiles(files).copy(folder() + QStringLiteral("big.dbf"), folder() + name);
    }

private:
    Catalogue()
    {
        ShortDate::setFormatForTesting(QStringLiteral("dd.MM.yyyy"));
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        connection_.setConnectionText(Connection::connectionTextFor(folder()));
        run(QStringLiteral("create table seed.dbf ( NAM char(100), TYP char(100), GEN char(100), "
                           "OWN char(100), WHER char(100), DAT date, DAT2 date, COMM memo)"));
        run(QStringLiteral("create table big.dbf ( NAM char(100), TYP char(100), GEN char(100), "
                           "OWN char(100), WHER char(100), DAT date, DAT2 date, COMM memo)"));
        const QStringList types = {QStringLiteral("Игры"), QStringLiteral("Софт"),
                                   QStringLiteral("Видео"), QStringLiteral("Музыка")};
        // 1000 rows by statements, then doubled by insert ... select until Discs.
        for (int i = 0; i < 1000; ++i) {
            run(QStringLiteral("insert into seed.dbf (nam, typ, gen, own, wher, dat, comm) "
                               "values('Диск номер %1', '%2', 'Жанр %3', 'Иван', 'Пётр', "
                               "'19.12.2024', '%4')")
                    .arg((i * 7919) % 1000)
                    .arg(types[i % 4])
                    .arg(i % 13)
                    .arg(i % 10 == 0 ? QStringLiteral("комментарий") : QString()));
        }
        for (int i = 0; i < Discs / 1000; ++i)
            run(QStringLiteral("insert into big.dbf select * from seed.dbf"));
    }

    void run(const QString& statement)
    {
        Query query(connection_);
        query.addLine(statement);
        query.execute();
    }

    QTemporaryDir dir_;
    Connection connection_;
};

void BM_SelectAll(benchmark::State& state)
{
    Catalogue& catalogue = Catalogue::instance();
    Query query(catalogue.connection());
    query.addLine(QStringLiteral("select * from big.dbf"));
    for (auto _ : state) {
        query.open();
        benchmark::DoNotOptimize(query.rowCount());
    }
}
BENCHMARK(BM_SelectAll)->Unit(benchmark::kMillisecond);

void BM_OrderByNam(benchmark::State& state)
{
    Catalogue& catalogue = Catalogue::instance();
    Query query(catalogue.connection());
    query.addLine(QStringLiteral("select * from big.dbf"));
    query.addLine(QStringLiteral("order by nam"));
    for (auto _ : state) {
        query.open();
        benchmark::DoNotOptimize(query.rowCount());
    }
}
BENCHMARK(BM_OrderByNam)->Unit(benchmark::kMillisecond);

void BM_LocateTitlePrefix(benchmark::State& state)
{
    Catalogue& catalogue = Catalogue::instance();
    Query query(catalogue.connection());
    query.addLine(QStringLiteral("select * from big.dbf"));
    query.open();
    for (auto _ : state) {
        // Near the end of the table: the search reads almost every title.
        benchmark::DoNotOptimize(query.locateTitlePrefix(QStringLiteral("ДИСК НОМЕР 999")));
        benchmark::DoNotOptimize(query.locateTitlePrefix(QStringLiteral("нет такого")));
    }
}
BENCHMARK(BM_LocateTitlePrefix)->Unit(benchmark::kMillisecond);

void BM_InsertInto100k(benchmark::State& state)
{
    Catalogue& catalogue = Catalogue::instance();
    catalogue.copyTo(QStringLiteral("insert.dbf"));
    Query query(catalogue.connection());
    query.addLine(
        QStringLiteral("insert into insert.dbf (nam, typ, gen, own, wher, dat, dat2, comm) "
                       "values('Новый диск', 'Игры', 'Жанр', 'Иван', 'Пётр', "
                       "'19.12.2024', '01.01.2025', 'Комментарий')"));
    for (auto _ : state)
        query.execute();
}
BENCHMARK(BM_InsertInto100k)->Unit(benchmark::kMicrosecond);

void BM_UpdateByNamIn100k(benchmark::State& state)
{
    Catalogue& catalogue = Catalogue::instance();
    catalogue.copyTo(QStringLiteral("update.dbf"));
    Query query(catalogue.connection());
    // 100 rows carry this title (the seed repeats every 1000).
    query.addLine(QStringLiteral("update update.dbf set dat='20.12.2024', dat2=NULL, wher='Анна' "
                                 "where nam='Диск номер 500'"));
    for (auto _ : state)
        query.execute();
}
BENCHMARK(BM_UpdateByNamIn100k)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace korvel

BENCHMARK_MAIN();
