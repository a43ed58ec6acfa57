// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/engine/FileSystem.h"

#include <QString>
#include <memory>

namespace korvel {

// The lock a statement holds on a table for its length: on the table file
// and on its memo file, both without waiting, so that another program's lock
// on either stops a write (and an exclusive one a read). Before anything is
// read, what a write cut off by a crash left in the table's journal is put
// back, under the exclusive lock.
class TableLock final : public FileLock
{
public:
    // Throws StoreError: in use, permission, or a journal that cannot be rolled back.
    TableLock(FileSystem& files, const QString& tablePath, LockMode mode);

private:
    void take(FileSystem& files, const QString& tablePath, LockMode mode);

    std::unique_ptr<FileLock> table_;
    std::unique_ptr<FileLock> memo_;
};

} // namespace korvel
