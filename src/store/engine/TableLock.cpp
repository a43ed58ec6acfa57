// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/engine/TableLock.h"

#include "store/engine/Journal.h"
#include "store/engine/MemoFile.h"
#include "store/engine/StoreError.h"

namespace korvel {

TableLock::TableLock(FileSystem& files, const QString& tablePath, LockMode mode)
{
    take(files, tablePath, mode);
    if (mode == LockMode::Exclusive) {
        Journal::rollBack(files, tablePath);
        return;
    }
    if (!files.exists(Journal::pathFor(tablePath)))
        return;
    // A journal needs the exclusive lock to be rolled back; the shared one
    // is taken again afterwards.
    memo_.reset();
    table_.reset();
    take(files, tablePath, LockMode::Exclusive);
    Journal::rollBack(files, tablePath);
    memo_.reset();
    table_.reset();
    take(files, tablePath, mode);
}

void TableLock::take(FileSystem& files, const QString& tablePath, LockMode mode)
{
    table_ = files.lock(tablePath, mode);
    const QString memo = MemoFile::find(files, tablePath);
    if (memo.isEmpty())
        return;
    try {
        memo_ = files.lock(memo, mode);
    } catch (const StoreError& error) {
        // A memo file this user may only read still shows another program's
        // write lock to a read lock; a statement that must write it fails there.
        if (mode != LockMode::Exclusive || error.kind() != StoreError::Kind::Permission)
            throw;
        memo_ = files.lock(memo, LockMode::Shared);
    }
}

} // namespace korvel
