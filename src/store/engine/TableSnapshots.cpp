// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/engine/TableSnapshots.h"

#include "store/engine/MemoFile.h"
#include "store/engine/StoreError.h"
#include "store/engine/TableData.h"
#include "store/engine/TablePreload.h"

#include <QDateTime>

namespace korvel {

TableSnapshots::Stamps TableSnapshots::stampsOf(const QString& path) const
{
    Stamps stamps;
    stamps.table = files_.stamp(path);
    if (stamps.table.known) {
        stamps.memoPath = MemoFile::find(files_, path);
        if (!stamps.memoPath.isEmpty())
            stamps.memo = files_.stamp(stamps.memoPath);
    }
    return stamps;
}

// The table's header (its version, date of last change, record count and
// layout lengths) and the memo file's next free block: what any writer of
// the files changes.
QByteArray TableSnapshots::headsOf(const Stamps& stamps, const QString& path) const
{
    try {
        QByteArray heads = files_.read(path, 0, 32);
        if (!stamps.memoPath.isEmpty())
            heads += files_.read(stamps.memoPath, 0, 8);
        return heads;
    } catch (const StoreError&) {
        return {};
    }
}

bool TableSnapshots::stillMatches(const QString& path, Entry& entry) const
{
    const Stamps now = stampsOf(path);
    if (now == entry.stamps)
        return true;
    // Only the change time moved (a hard link, a change of mode, a backup
    // tool): the files are the same when their identity, size and
    // modification time are, and their first bytes too.
    const auto sameButChangeTime = [](const FileStamp& a, const FileStamp& b) {
        FileStamp moved = b;
        moved.changedNs = a.changedNs;
        return a == moved;
    };
    const Stamps& old = entry.stamps;
    if (!sameButChangeTime(old.table, now.table) || old.memoPath != now.memoPath ||
        (!old.memoPath.isEmpty() && !sameButChangeTime(old.memo, now.memo)))
        return false;
    const QByteArray heads = headsOf(now, path);
    if (heads.isEmpty() || heads != entry.heads)
        return false;
    entry.stamps = now;
    return true;
}

void TableSnapshots::keep(const QString& path, std::shared_ptr<const TableData> data,
                          const Stamps& before)
{
    // Kept only when the files did not change while they were read: a
    // program that writes without taking the lock could have torn the read.
    const Stamps after = stampsOf(path);
    if (after == before && keepsVersions_)
        entries_.insert(path, Entry{std::move(data), after, headsOf(after, path)});
    else
        entries_.remove(path);
}

std::shared_ptr<const TableData> TableSnapshots::kept(const QString& path)
{
    const MutexLock locked(lock_);
    return keptLocked(path);
}

std::shared_ptr<const TableData> TableSnapshots::keptLocked(const QString& path)
{
    const auto it = entries_.find(path);
    if (it == entries_.end())
        return nullptr;
    if (stillMatches(path, *it))
        return it->data;
    // Released before anything is read again, so that its memory can serve
    // the next version instead of being held beside it.
    entries_.erase(it);
    return nullptr;
}

namespace {

// A file changed this recently may change again within the same tick of the
// file system's clock without its stamp showing it; a version read from it is
// used once and not kept.
bool recentlyChanged(const FileStamp& stamp)
{
    if (!stamp.known || (stamp.modifiedNs == 0 && stamp.changedNs == 0))
        return false;
    const qint64 now = QDateTime::currentMSecsSinceEpoch() * 1000000;
    // A change time in whole seconds comes from a file system that keeps no
    // finer ones (FAT counts in 2 s); the others tick at least every 10 ms.
    // (The modification time says nothing here: any program may set it.)
    const bool coarse = stamp.changedNs % 1000000000 == 0;
    const qint64 window = coarse ? 3000000000 : 50000000;
    return now - stamp.modifiedNs < window || now - stamp.changedNs < window;
}

} // namespace

std::shared_ptr<const TableData>
TableSnapshots::current(const QString& path, const std::shared_ptr<const void>& heldLock)
{
    const MutexLock locked(lock_);
    if (!keepsVersions_) {
        auto data = TableData::load(
            files_, path,
            (readsSoundPart_ ? TableData::ReadMode::SoundPart : TableData::ReadMode::Whole),
            heldLock);
        noteDamage(path, *data);
        return data;
    }
    if (auto data = keptLocked(path))
        return data;
    const Stamps before = stampsOf(path);
    // Read at start while the splash showed, and the files are as they were then.
    if (auto preloaded = table_preload::take(path)) {
        const Stamps then{preloaded->table, preloaded->memoPath, preloaded->memo};
        if (preloaded->data->path() == path && then == before && !recentlyChanged(before.table) &&
            !recentlyChanged(before.memo)) {
            damages_.remove(path); // read whole: it had none
            keep(path, preloaded->data, before);
            return preloaded->data;
        }
    }
    auto data = TableData::load(
        files_, path,
        (readsSoundPart_ ? TableData::ReadMode::SoundPart : TableData::ReadMode::Whole));
    noteDamage(path, *data);
    if (recentlyChanged(before.table) || recentlyChanged(before.memo))
        entries_.remove(path);
    else
        keep(path, data, before);
    return data;
}

void TableSnapshots::noteDamage(const QString& path, const TableData& data)
{
    if (data.damage())
        damages_.insert(path, data.damage()->text());
    else
        damages_.remove(path);
}

void TableSnapshots::written(const QString& path, const std::shared_ptr<const TableData>& before,
                             const std::vector<std::uint32_t>& changed)
{
    const MutexLock locked(lock_);
    entries_.remove(path);
    if (!before || !keepsVersions_)
        return;
    const Stamps stamps = stampsOf(path);
    try {
        keep(path, before->refreshed(files_, changed), stamps);
    } catch (const StoreError&) {
        // The write itself is done; the next statement reads the files whole
        // and reports whatever they hold.
    }
}

QString TableSnapshots::damageOf(const QString& path) const
{
    const MutexLock locked(lock_);
    return damages_.value(path);
}

void TableSnapshots::forget(const QString& path)
{
    const MutexLock locked(lock_);
    entries_.remove(path);
}

void TableSnapshots::clear()
{
    const MutexLock locked(lock_);
    entries_.clear();
}

} // namespace korvel
