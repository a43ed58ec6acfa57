// SPDX-License-Identifier: GPL-3.0-or-later
// The whole main window on catalogues of 100 000 and 1 000 000 discs: what the
// user waits for from the end of the splash until the grid shows the discs, at
// a title click, at F5 and F4, at each key of quick search, and how much memory
// the program took at its peak against the size of the catalogue's files.
//
//   build/bench/bench_window                 both sizes, each in a process of its own
//   build/bench/bench_window --discs 100000  one size
//   build/bench/bench_window --no-upgrade    starts without the start-up rebuild
//                                            (a table that needs no rewrite)
//   build/bench/bench_window --no-preload    reads the catalogue after the splash, not
//                                            while it shows
//   tests/e2e/with_x.sh build/bench/bench_window --x
//                                            on a real X server (Xvfb and openbox)
//                                            instead of offscreen
//
// The catalogue is made by bench_engine --make-catalogue beside this program,
// so both benchmarks measure the same files. Every figure is printed with its
// goal and its ratio to it; a ratio above 1 misses the goal. Each size runs in
// a fresh process, so the peak (VmHWM) is that size's own.

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "shell/Tmain.h"
#include "shell/Windows.h"
#include "store/CataloguePreload.h"
#include "store/Clock.h"
#include "store/Pause.h"
#include "store/Prompter.h"
#include "store/SettingsFile.h"
#include "store/SettingsKeys.h"
#include "store/UrlOpener.h"
#include "ui/AppState.h"
#include "ui/PrintPrompter.h"
#include "ui/ProgramEnd.h"
#include "view/CatalogueGrid.h"
#include "view/ViewSelection.h"

namespace korvel {
namespace {

// Seams that answer at once: every question "no", every dialog cancelled.
class BenchPrompter : public Prompter
{
public:
    Answer message(const QString&, const QString&, MessageIcon, MessageButtons buttons) override
    {
        ++asked;
        return buttons == MessageButtons::Ok ? Answer::Ok : Answer::No;
    }
    void showError(const QString& text, const QString&) override
    {
        std::fprintf(stderr, "error: %s\n", text.toLocal8Bit().constData());
        ++errors;
    }
    QString openFileName(const FileDialogRequest&) override { return {}; }
    QString saveFileName(const FileDialogRequest&) override { return {}; }
    bool chooseFont(QFont&) override { return false; }
    bool chooseColor(QColor&) override { return false; }
    int asked = 0;
    int errors = 0;
};

class NoPause : public Pause
{
public:
    void wait(int) override {}
};

class NoUrls : public UrlOpener
{
public:
    void open(const QUrl&) override {}
};

class NoPrinting : public PrintPrompter
{
public:
    void preview(QPrinter&, const std::function<void(QPrinter&)>&) override {}
};

class RecordedEnd : public ProgramEnd
{
protected:
    void leave(int) override {}
};

qint64 peakKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

void line(const char* what, double seconds, double goal)
{
    std::printf("  %-44s %9.1f ms   goal %7.1f ms   x_goal %5.2f\n", what, seconds * 1000,
                goal * 1000, seconds / goal);
}

// Lets queued calls run and paints what changed, as the user would see it.
void settle(Tmain&)
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

template <typename Body> double timed(Tmain& main, Body body)
{
    QElapsedTimer timer;
    timer.start();
    body();
    settle(main);
    return double(timer.nsecsElapsed()) / 1e9;
}

int runOneSize(int discs, bool upgrade, bool preload)
{
    QTemporaryDir program;
    const QString programDir = program.path() + u'/';
    const QString catalogueDir = programDir + QStringLiteral("catalogue/");
    QDir().mkpath(catalogueDir);
    {
        QProcess maker;
        // Packed, as the start-up rebuild leaves it: the start reads, it does not rebuild.
        maker.start(QCoreApplication::applicationDirPath() + QStringLiteral("/bench_engine"),
                    {QStringLiteral("--make-catalogue"), catalogueDir, QString::number(discs),
                     QStringLiteral("--packed")});
        if (!maker.waitForFinished(-1) || maker.exitCode() != 0) {
            std::fprintf(stderr, "bench_engine --make-catalogue failed\n");
            return 1;
        }
    }
    const qint64 fileBytes = QFile(catalogueDir + QStringLiteral("discs.dbf")).size() +
                             QFile(catalogueDir + QStringLiteral("discs.dbt")).size();
    {
        SettingsFile settings(programDir + QStringLiteral("base.ini"));
        settings.writeText(settings::BaseDir, catalogueDir);
        settings.writeText(settings::BaseFile, QStringLiteral("discs.dbf"));
        settings.writeText(settings::Owner, QStringLiteral("Анна"));
    }
    // Warm the page cache, as a catalogue in daily use is.
    for (const QString& name : {QStringLiteral("discs.dbf"), QStringLiteral("discs.dbt")}) {
        QFile file(catalogueDir + name);
        if (file.open(QIODevice::ReadOnly))
            while (!file.read(1 << 20).isEmpty()) {
            }
    }
    const qint64 peakBefore = peakKiB();

    BenchPrompter prompter;
    SystemClock clock;
    NoPause pause;
    NoUrls urls;
    RecordedEnd ender;
    NoPrinting printing;
    AppState state;
    state.prompter = &prompter;
    state.clock = &clock;
    state.pause = &pause;
    state.urls = &urls;
    state.ender = &ender;
    state.printing = &printing;
    state.ProgramDir = programDir;

    // The start: from the end of the splash to the grid painted with its discs.
    // As the program does, the catalogue is read on a worker and the windows
    // are built while the splash shows for its five seconds (with --no-preload
    // the catalogue is read after it, and the splash is not waited out).
    QElapsedTimer splash;
    splash.start();
    if (preload)
        preloadRememberedCatalogue(state.settings());
    std::unique_ptr<Windows> windows = createWindows(state);
    const double built = double(splash.nsecsElapsed()) / 1e9;
    if (preload)
        QThread::msleep(std::max<qint64>(0, 5000 - splash.elapsed()));
    QElapsedTimer timer;
    timer.start();
    Tmain& main = *windows->main;
    if (!upgrade)
        state.UpgradePending = OncePerRun::NotYet;
    main.show();
    while (main.activationCount() == 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    settle(main);
    const double start = double(timer.nsecsElapsed()) / 1e9;
    if (ender.ended() || main.mainQuery().rowCount() != discs) {
        std::fprintf(stderr, "the start showed %d discs of %d\n", main.mainQuery().rowCount(),
                     discs);
        return 1;
    }

    std::vector<double> sortOn, sortOff, f5, f4;
    for (int round = 0; round < 3; ++round) {
        sortOn.push_back(timed(main, [&] { main.gridTitleClick(1); }));
        sortOff.push_back(timed(main, [&] { main.gridTitleClick(1); }));
    }
    for (int round = 0; round < 3; ++round) {
        f5.push_back(timed(main, [&] { filterAction(main, FilterItem::OwnDiscs)->trigger(); }));
        f4.push_back(timed(main, [&] { main.cancelFilterItem->trigger(); }));
    }

    // Quick search on the title order: a title typed key by key, then a key
    // that matches nothing (every row is looked at).
    main.gridTitleClick(1);
    settle(main);
    main.searchClick();
    std::vector<double> keys;
    const QString typed = QStringLiteral("Сборник Сборник 9999");
    for (int i = 1; i <= typed.size(); ++i)
        keys.push_back(timed(main, [&] { main.searchField->setText(typed.left(i)); }));
    const double missKey = timed(main, [&] { main.searchField->setText(typed + u'Я'); });
    keys.push_back(missKey);
    // A first key that matches nothing: every row is looked at.
    const double freshMiss = timed(main, [&] { main.searchField->setText(QStringLiteral("Я")); });
    keys.push_back(freshMiss);
    const double idle = timed(main, [] {});
    const qint64 peak = std::max(peakKiB(), peakBefore);

    std::printf("%d discs, files %.1f MB%s, %s\n", discs, double(fileBytes) / 1e6,
                upgrade ? "" : " (start without the start-up rebuild)",
                qPrintable(QGuiApplication::platformName()));
    // The goal grows with the catalogue from 0.3 s at 100 000 discs to 2 s at
    // 1 000 000, so every size between has its own.
    const double startGoal =
        preload ? 0.1 : 0.3 + 1.7 * std::clamp((double(discs) - 100000.0) / 900000.0, 0.0, 1.0);
    line(preload ? "start, splash to painted grid (read meanwhile)"
                 : "start, splash to painted grid (read after)",
         start, startGoal);
    std::printf("  %-44s %9.1f ms\n", "(the windows built behind the splash)", built * 1e3);
    // The first of each runs the statement; the repeats find the same table
    // version and take the rows that view had.
    line("title click: sort by title, first", sortOn.front(), 0.3);
    line("title click: sort by title, again (median)", median(sortOn), 0.3);
    line("title click again: sort off (median)", median(sortOff), 0.3);
    line("F5: own discs, first", f5.front(), 0.3);
    line("F5: own discs, again (median)", median(f5), 0.3);
    line("F4: filter off (median)", median(f4), 0.3);
    line("quick search key (median)", median(keys), 0.03);
    line("quick search key (slowest)", *std::max_element(keys.begin(), keys.end()), 0.03);
    line("quick search key matching nothing", missKey, 0.03);
    line("quick search first key matching nothing", freshMiss, 0.03);
    line("(an idle pass of the event loop, for scale)", idle, 0.03);
    std::printf("  %-44s %9.1f MB\n", "(peak before the windows were made)",
                double(peakBefore) * 1024 / 1e6);
    std::printf("  %-44s %9.1f MB   goal %7.1f MB   x_goal %5.2f\n", "peak memory (VmHWM)",
                double(peak) * 1024 / 1e6, 2.0 * double(fileBytes) / 1e6,
                double(peak) * 1024 / (2.0 * double(fileBytes)));
    std::fflush(stdout);
    main.mainQuery().setObserver({});
    return prompter.errors == 0 ? 0 : 1;
}

} // namespace
} // namespace korvel

int main(int argc, char** argv)
{
    bool onX = false;
    for (int i = 1; i < argc; ++i)
        onX = onX || std::strcmp(argv[i], "--x") == 0;
    if (!onX)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const bool upgrade = !arguments.contains(QStringLiteral("--no-upgrade"));
    const bool preload = !arguments.contains(QStringLiteral("--no-preload"));
    const int discsAt = int(arguments.indexOf(QStringLiteral("--discs")));
    if (discsAt > 0 && discsAt + 1 < arguments.size())
        return korvel::runOneSize(arguments[discsAt + 1].toInt(), upgrade, preload);
    int failed = 0;
    for (int discs : {100000, 1000000}) {
        QProcess one;
        one.setProcessChannelMode(QProcess::ForwardedChannels);
        QStringList passed{QStringLiteral("--discs"), QString::number(discs)};
        if (!upgrade)
            passed << QStringLiteral("--no-upgrade");
        if (onX)
            passed << QStringLiteral("--x");
        if (!preload)
            passed << QStringLiteral("--no-preload");
        one.start(QCoreApplication::applicationFilePath(), passed);
        one.waitForFinished(-1);
        failed += one.exitCode() != 0;
    }
    return failed == 0 ? 0 : 1;
}
