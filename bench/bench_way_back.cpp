// SPDX-License-Identifier: GPL-3.0-or-later
// The way back on catalogues of 100 000 and 1 000 000 discs:
//   - the start (the start-up upgrade's look at the table, then the view's
//     select) with a fifth of the rows deleted, against the same files with
//     none deleted: deleted rows stay until they are many, so the two should
//     be the same within 10 %;
//   - undoing a clear of every disc, against a goal of 1 s;
//   - keeping the files as a copy before they are replaced: a hard link where
//     the data folder shares the catalogue's file system, and the copy it
//     falls back to elsewhere, against reading the files once (what cat does).
//
//   build/bench/bench_way_back                 both sizes
//   build/bench/bench_way_back --discs 100000  one size
//
// The catalogue is made by bench_engine --make-catalogue beside this program.
// Every figure is printed with its goal and its ratio to it; a ratio above 1
// misses the goal.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "store/CatalogueFiles.h"
#include "store/KeptCopies.h"
#include "store/QueryStatement.h"
#include "store/TableUpgrade.h"
#include "store/Undo.h"
#include "store/UndoSteps.h"
#include "store/engine/Connection.h"
#include "store/engine/DbfLayout.h"
#include "store/engine/FileSystem.h"
#include "store/engine/Query.h"

namespace korvel {
namespace {

const QString Table = QStringLiteral("discs.dbf");

void line(const char* what, double seconds, double goal)
{
    std::printf("  %-52s %9.1f ms   goal %8.1f ms   x_goal %5.2f\n", what, seconds * 1000,
                goal * 1000, seconds / goal);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

template <typename Body> double timed(Body body)
{
    QElapsedTimer timer;
    timer.start();
    body();
    return double(timer.nsecsElapsed()) / 1e9;
}

void readWhole(const QString& path)
{
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        QByteArray buffer(1 << 20, Qt::Uninitialized);
        while (file.read(buffer.data(), buffer.size()) > 0) {
        }
    }
}

// What a start does with the table: the upgrade's look (and rebuild, were it
// due), then the view's rows, on a fresh connection as a new process has.
double start(const QString& folder, const kept_copies::Place& place)
{
    return timed([&] {
        Connection connection(std::make_shared<RealFileSystem>());
        connection.setConnectionText(Connection::connectionTextFor(folder));
        connection.connect();
        Query query(connection);
        table_upgrade::run(query, Table, place, QDateTime::currentDateTime());
        openStatement(query, QStringLiteral("select * from ") + Table);
    });
}

// Marks every fifth record deleted, as a long use of the catalogue leaves it.
void deleteEveryFifth(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return;
    const QByteArray header = file.read(12);
    const auto u16 = [&](int at) {
        return int(quint8(header[at])) | int(quint8(header[at + 1])) << 8;
    };
    const qint64 count = qint64(quint8(header[4])) | qint64(quint8(header[5])) << 8 |
                         qint64(quint8(header[6])) << 16 | qint64(quint8(header[7])) << 24;
    for (qint64 r = 0; r < count; r += 5) {
        file.seek(u16(8) + r * u16(10));
        file.write(QByteArray(1, dbf::DeletedFlag));
    }
}

int runOneSize(int discs)
{
    QTemporaryDir work;
    const QString plain = work.path() + QStringLiteral("/plain/");
    const QString deleted = work.path() + QStringLiteral("/deleted/");
    kept_copies::Place place;
    place.root = work.path() + QStringLiteral("/data/Korvel/copies/");
    QDir().mkpath(plain);
    QDir().mkpath(deleted);
    QProcess maker;
    maker.start(QCoreApplication::applicationDirPath() + QStringLiteral("/bench_engine"),
                {QStringLiteral("--make-catalogue"), plain, QString::number(discs)});
    if (!maker.waitForFinished(-1) || maker.exitCode() != 0) {
        std::fprintf(stderr, "bench_engine --make-catalogue failed\n");
        return 1;
    }
    RealFileSystem files;
    for (const QString& name : {Table, QStringLiteral("discs.dbt")})
        files.copy(plain + name, deleted + name);
    deleteEveryFifth(deleted + Table);
    const qint64 bytes =
        QFile(plain + Table).size() + QFile(plain + QStringLiteral("discs.dbt")).size();

    std::vector<double> withNone, withDeleted;
    for (int round = 0; round < 5; ++round) {
        for (const QString& folder : {plain, deleted})
            for (const QString& name : {Table, QStringLiteral("discs.dbt")})
                readWhole(folder + name); // the page cache warm, as in daily use
        withNone.push_back(start(plain, place));
        withDeleted.push_back(start(deleted, place));
    }
    const bool packed = !kept_copies::list(place.root, deleted, Table).empty();

    std::printf("%d discs, files %.1f MB\n", discs, double(bytes) / 1e6);
    line("start, no deleted rows (median)", median(withNone), median(withNone));
    line("start, a fifth of the rows deleted (median)", median(withDeleted),
         1.1 * median(withNone));
    if (packed)
        std::printf("  the start packed the table with deleted rows\n");

    // Undo of a clear of every disc, the grid's rows read again after it.
    Connection connection(std::make_shared<RealFileSystem>());
    connection.setConnectionText(Connection::connectionTextFor(plain));
    connection.connect();
    Query query(connection);
    undo::UndoHistory history;
    openStatement(query, QStringLiteral("select count (1) from ") + Table);
    const int live = query.value(0, 0).toInt();
    query.close();
    const double clear = timed([&] {
        const undo::SeenRows before = undo::allRows(query, Table);
        catalogue_files::clear(query, Table);
        history.push(undo::deleted(query, before, undo::clearWhat()));
    });
    const double undone = timed([&] {
        history.undoLast(query);
        openStatement(query, QStringLiteral("select * from ") + Table);
    });
    if (query.rowCount() != live) {
        std::fprintf(stderr, "the undo brought back %d discs of %d\n", query.rowCount(), live);
        return 1;
    }
    query.close();
    line("clear of every disc, with its step back", clear, 1.0);
    line("undo of that clear, rows read again", undone, 1.0);

    // Keeping the files before they are replaced.
    const double cat = timed([&] {
        readWhole(plain + Table);
        readWhole(plain + QStringLiteral("discs.dbt"));
    });
    kept_copies::KeptCopy linked;
    const double link = timed([&] {
        linked = kept_copies::keep(place, plain, Table, kept_copies::Reason::Pack, discs,
                                   QDateTime::currentDateTime());
    });
    kept_copies::discard(linked);
    kept_copies::KeptCopy copied;
    const double copy = timed([&] {
        copied = kept_copies::keep(place, plain, Table, kept_copies::Reason::Pack, discs,
                                   QDateTime::currentDateTime(),
                                   kept_copies::Afterwards::WrittenInPlace);
    });
    kept_copies::discard(copied);
    line("(reading the files once, as cat does)", cat, cat);
    line("keeping the files as a copy: hard links", link, cat);
    line("keeping them where links fail: a synced copy", copy, 10 * cat);
    std::fflush(stdout);
    return 0;
}

} // namespace
} // namespace korvel

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const int discsAt = int(arguments.indexOf(QStringLiteral("--discs")));
    if (discsAt > 0 && discsAt + 1 < arguments.size())
        return korvel::runOneSize(arguments[discsAt + 1].toInt());
    int failed = 0;
    for (int discs : {100000, 1000000}) {
        QProcess one;
        one.setProcessChannelMode(QProcess::ForwardedChannels);
        one.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--discs"), QString::number(discs)});
        one.waitForFinished(-1);
        failed += one.exitCode() != 0;
    }
    return failed == 0 ? 0 : 1;
}
