// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/engine/FileSystem.h"

#include <QString>
#include <memory>
#include <optional>

namespace korvel {

class TableData;

// A table read on a worker thread before any connection asks for it, as the
// program does at start while its splash shows. The first connection that
// reads that table (the same file, however its path is spelled) takes the
// version when the files are as they were when it was read, and reads them
// itself otherwise; a worker that fails leaves the reading, and the error, to
// the connection.
namespace table_preload {

// Starts reading the table at path (real files), and the order of its
// column orderColumn when it has one, so that the first sort by it is ready.
void start(const QString& path, const QString& orderColumn);

struct Preloaded
{
    std::shared_ptr<const TableData> data;
    FileStamp table;
    QString memoPath;
    FileStamp memo;
};

// The version read for path, waiting for the worker when it is still
// reading; nullopt when none was started for it or it failed. Taken once.
std::optional<Preloaded> take(const QString& path);

} // namespace table_preload
} // namespace korvel
