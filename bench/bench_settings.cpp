// SPDX-License-Identifier: GPL-3.0-or-later
// base.ini of 4 MB and 43 MB (a file another tool filled with keys of its own):
// the first use parses it, every later use within the same file costs a
// lookup. Each figure reports `x_limit`, its time per run divided by the time
// to read the file's bytes into a reused buffer (BM_ReadSettingsBytes).
//
//   build/bench/bench_settings --benchmark_counters_tabular=true

#include "store/SettingsFile.h"
#include "store/SettingsKeys.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <map>

namespace korvel {
namespace {

// A settings file of about megabytes MB: Korvel's keys after many lines of another section.
class BigSettings
{
public:
    explicit BigSettings(int megabytes)
    {
        path = dir.filePath(QStringLiteral("base.ini"));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        QByteArray chunk;
        const qint64 target = qint64(megabytes) * 1024 * 1024;
        file.write("[Other Tool]\r\n");
        for (qint64 i = 0; file.size() < target; ++i) {
            chunk = "entry" + QByteArray::number(i) + "=some value that another program stored " +
                    QByteArray::number(i * 7) + "\r\n";
            file.write(chunk);
        }
        file.write("[KORVEL CONFIG]\r\nOwner=Анна\r\nBase File=discs.dbf\r\n");
        file.close();
    }
    QTemporaryDir dir;
    QString path;
};

BigSettings& settingsOf(int megabytes)
{
    static std::map<int, std::unique_ptr<BigSettings>> made;
    auto& slot = made[megabytes];
    if (!slot)
        slot = std::make_unique<BigSettings>(megabytes);
    return *slot;
}

double& limitOf(int megabytes)
{
    static std::map<int, double> limits;
    return limits[megabytes];
}

double secondsOf(const benchmark::State& state, double total)
{
    return total / double(state.iterations());
}

void BM_ReadSettingsBytes(benchmark::State& state)
{
    const BigSettings& ini = settingsOf(int(state.range(0)));
    QByteArray buffer;
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        QFile file(ini.path);
        file.open(QIODevice::ReadOnly);
        buffer.resize(file.size());
        file.read(buffer.data(), buffer.size());
        benchmark::DoNotOptimize(buffer.data());
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    limitOf(int(state.range(0))) = secondsOf(state, total);
    state.counters["MB"] = double(state.range(0));
}

template <typename Use> void measure(benchmark::State& state, Use use)
{
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        use();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const double limit = limitOf(int(state.range(0)));
    state.counters["x_limit"] = limit > 0 ? secondsOf(state, total) / limit : 0;
}

// What every later window costs: a key read of a file parsed before.
void BM_LaterRead(benchmark::State& state)
{
    const SettingsFile ini(settingsOf(int(state.range(0))).path);
    benchmark::DoNotOptimize(ini.readText(settings::Owner, {})); // the one parse
    measure(state, [&] { benchmark::DoNotOptimize(ini.readText(settings::Owner, {})); });
}

// The status bar refresh: three keys, as MM reads them.
void BM_StatusBarRefresh(benchmark::State& state)
{
    const SettingsFile ini(settingsOf(int(state.range(0))).path);
    measure(state, [&] {
        benchmark::DoNotOptimize(ini.readText(settings::Owner, {}));
        benchmark::DoNotOptimize(ini.read(settings::BaseDir));
        benchmark::DoNotOptimize(ini.read(settings::BaseFile));
    });
}

// The add dialog's four remembered values, then a read: each write rewrites
// the file, so its floor is a write of the file, not a read.
void BM_AddDialogWrites(benchmark::State& state)
{
    SettingsFile ini(settingsOf(int(state.range(0))).path);
    int n = 0;
    measure(state, [&] {
        const QString value = QString::number(++n);
        ini.writeText(settings::LastType, value);
        ini.writeText(settings::LastGenre, value);
        ini.writeText(settings::LastOwner, value);
        ini.writeText(settings::LastUser, value);
        benchmark::DoNotOptimize(ini.read(settings::LastType));
    });
}

// A first use after the file changed elsewhere: read and parse once.
void BM_FirstReadAfterAChange(benchmark::State& state)
{
    const QString path = settingsOf(int(state.range(0))).path;
    const SettingsFile ini(path);
    int n = 0;
    double total = 0;
    for (auto _ : state) {
        {
            // Another program changes one byte in place.
            QFile file(path);
            file.open(QIODevice::ReadWrite);
            file.seek(file.size() - 3);
            file.write(QByteArray::number(++n % 10));
        }
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(ini.readText(settings::Owner, {}));
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const double limit = limitOf(int(state.range(0)));
    state.counters["x_limit"] = limit > 0 ? secondsOf(state, total) / limit : 0;
}

BENCHMARK(BM_ReadSettingsBytes)->Arg(4)->Arg(43)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LaterRead)->Arg(4)->Arg(43)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StatusBarRefresh)->Arg(4)->Arg(43)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FirstReadAfterAChange)->Arg(4)->Arg(43)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddDialogWrites)->Arg(4)->Arg(43)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
} // namespace korvel

BENCHMARK_MAIN();
