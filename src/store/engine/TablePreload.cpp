// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/engine/TablePreload.h"

#include "store/engine/ColumnValues.h"
#include "store/engine/DbfLayout.h"
#include "store/engine/MemoFile.h"
#include "store/engine/StoreError.h"
#include "store/engine/TableData.h"

#include <QFileInfo>
#include <mutex>
#include <thread>
#include <utility>

namespace korvel::table_preload {

namespace {

// The single slot start() and take() share. The guard covers its fields; the thread itself takes
// the guard only at the end, to store its result.
struct Worker
{
    std::mutex guard;
    std::thread thread;
    QString canonicalPath; // the file it reads
    std::optional<Preloaded> result;

    ~Worker()
    {
        // Destroying a joinable std::thread ends the program, so a read that was never taken is
        // waited for here, while guard and result still exist.
        if (thread.joinable())
            thread.join();
    }
};

Worker& worker()
{
    static Worker kept;
    return kept;
}

QString canonical(const QString& path)
{
    return QFileInfo(path).canonicalFilePath();
}

} // namespace

void start(const QString& path, const QString& orderColumn)
{
    Worker& w = worker();
    const std::lock_guard lock(w.guard);
    // A finished thread stays joinable until take() moves it out, so a second start() before that
    // does nothing.
    if (w.thread.joinable())
        return; // one table, once
    // Empty when the file does not exist; then no thread starts and take() finds nothing.
    w.canonicalPath = canonical(path);
    if (w.canonicalPath.isEmpty())
        return;
    w.thread = std::thread([&w, path, orderColumn] {
        std::optional<Preloaded> read;
        try {
            RealFileSystem files;
            const auto fileLock = files.lock(path, LockMode::Shared);
            Preloaded made;
            // Stamped before loading, so a change during the read leaves stamps that no longer
            // match the files.
            made.table = files.stamp(path);
            made.memoPath = MemoFile::find(files, path);
            if (!made.memoPath.isEmpty())
                made.memo = files.stamp(made.memoPath);
            made.data = TableData::load(files, path);
            // What the first views ask of it: the title order, the dates
            // (the reminder of overdue discs, the date filters).
            const DbfHeader& header = made.data->header();
            const int field = header.fieldIndex(orderColumn);
            if (field >= 0 && header.fields[size_t(field)].type == dbf::TypeChar)
                columnPlaces(made.data, field);
            for (size_t f = 0; f < header.fields.size(); ++f) {
                if (header.fields[f].type == dbf::TypeDate)
                    columnDays(made.data, int(f));
            }
            // Reached only when every step succeeded, so a partly made version is not handed over.
            read = std::move(made);
        } catch (const StoreError&) {
            // The connection reads the files itself and reports what is wrong.
            read.reset();
        }
        const std::lock_guard done(w.guard);
        w.result = std::move(read);
    });
}

std::optional<Preloaded> take(const QString& path)
{
    Worker& w = worker();
    std::thread finished;
    {
        const std::lock_guard lock(w.guard);
        if (!w.thread.joinable() || w.canonicalPath != canonical(path))
            return std::nullopt;
        // Moving the thread out makes a second take() return nullopt.
        finished = std::move(w.thread);
    }
    // Joined without the guard: the worker needs it to store its result, and holding it here would
    // deadlock.
    finished.join();
    const std::lock_guard lock(w.guard);
    w.canonicalPath.clear();
    return std::exchange(w.result, std::nullopt);
}

} // namespace korvel::table_preload
