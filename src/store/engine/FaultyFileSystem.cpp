// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/engine/FaultyFileSystem.h"

#include "store/engine/StoreError.h"

#include <csignal>
#include <functional>
#include <unistd.h>

namespace korvel {

// Passes file operations to an inner file system while modelling what a disk would keep, so that
// one chosen change can fail or lose power. A change first checks the power, then tracks its
// names, counts itself through strikes, and only afterwards touches the inner files and current_.
// Syncing a file refreshes its durable bytes, and syncing a folder copies names from current_ to
// durable_. Both tables hold indexes into durableBytes_, so a file keeps its durable bytes when
// its name changes. A power cut rebuilds the tracked inner files from durable_.
FaultyFileSystem::FaultyFileSystem(std::shared_ptr<FileSystem> inner) : inner_(std::move(inner)) {}

void FaultyFileSystem::failAt(int change, Fault fault)
{
    failAt_ = change;
    fault_ = fault;
}

bool FaultyFileSystem::strikes(const QString& path, const std::function<void()>& landing)
{
    checkPower(path);
    ++changes_;
    // Matched by equality: with failAt_ at 3 the third change strikes and the fourth goes through,
    // unless resetCount starts the count again.
    if (failAt_ <= 0 || changes_ != failAt_)
        return false;
    switch (fault_) {
    case Fault::Kill:
        ::raise(SIGKILL);
        ::_exit(137); // not reached
    case Fault::PowerCut:
        // Must run before the cut, which rebuilds the inner files from the tables that landing
        // edits.
        if (landing)
            landing();
        cutPower();
        // The power is now off, so this throws and the caller never reaches its own fail.
        checkPower(path);
        break;
    case Fault::PowerLost:
        cutPower();
        checkPower(path);
        break;
    case Fault::Throw:
    case Fault::Torn:
        break;
    }
    // The caller makes the failure: it may first put down a torn half, then calls fail.
    return true;
}

void FaultyFileSystem::fail(const QString& path) const
{
    fileerrors::failed(path, QStringLiteral("сбой записи %1 (проверочный)").arg(changes_));
}

void FaultyFileSystem::checkPower(const QString& path) const
{
    if (dead_)
        fileerrors::failed(path, QStringLiteral("питание отключено (проверочный сбой)"));
}

// Has to run before the inner file changes, because it takes the present content as the durable
// one.
void FaultyFileSystem::track(const QString& path)
{
    if (current_.contains(path))
        return;
    const int file = inner_->exists(path) ? newFile(inner_->read(path, 0, -1)) : None;
    current_.insert(path, file);
    durable_.insert(path, file);
}

int FaultyFileSystem::newFile(QByteArray durable)
{
    // Entries are only appended, so indexes already handed out stay valid.
    durableBytes_.push_back(std::move(durable));
    return int(durableBytes_.size()) - 1;
}

qint64 FaultyFileSystem::landed(qint64 offset, qint64 length)
{
    const qint64 end = offset + length;
    // For offset 500 and length 600 the end is 1100 and the last boundary 1024, so 524 bytes land.
    // For offset 0 and length 512 the boundary is 0, not past the offset, so all 512 land.
    const qint64 lastBoundary = (end - 1) / SectorSize * SectorSize;
    return lastBoundary > offset ? lastBoundary - offset : length;
}

void FaultyFileSystem::putAt(QByteArray& into, qint64 offset, QByteArrayView bytes)
{
    // A write may start past the durable end when earlier growth was not synced; the gap reads as
    // zeros.
    if (into.size() < offset + bytes.size())
        into.resize(offset + bytes.size(), '\0');
    std::copy(bytes.begin(), bytes.end(), into.begin() + offset);
}

void FaultyFileSystem::cutPower()
{
    if (dead_)
        return;
    dead_ = true;
    restoreDurable();
}

void FaultyFileSystem::restoreDurable()
{
    for (auto it = durable_.cbegin(); it != durable_.cend(); ++it) {
        // Removed first because createFile can refuse a name that exists.
        if (inner_->exists(it.key()))
            inner_->removeFile(it.key());
        if (it.value() != None)
            inner_->createFile(it.key(), durableBytes_[size_t(it.value())]);
    }
}

bool FaultyFileSystem::exists(const QString& path) const
{
    checkPower(path);
    return inner_->exists(path);
}

bool FaultyFileSystem::isDirectory(const QString& path) const
{
    checkPower(path);
    return inner_->isDirectory(path);
}

QStringList FaultyFileSystem::fileNames(const QString& folder) const
{
    checkPower(folder);
    return inner_->fileNames(folder);
}

qint64 FaultyFileSystem::size(const QString& path) const
{
    checkPower(path);
    return inner_->size(path);
}

FileStamp FaultyFileSystem::stamp(const QString& path) const
{
    checkPower(path);
    return inner_->stamp(path);
}

QByteArray FaultyFileSystem::read(const QString& path, qint64 offset, qint64 length) const
{
    checkPower(path);
    return inner_->read(path, offset, length);
}

void FaultyFileSystem::write(const QString& path, qint64 offset, const QByteArray& bytes)
{
    checkPower(path);
    track(path);
    const auto landing = [&] {
        const int file = current_.value(path);
        if (file != None)
            putAt(durableBytes_[size_t(file)], offset,
                  QByteArrayView(bytes).first(landed(offset, bytes.size())));
    };
    if (strikes(path, landing)) {
        if (fault_ == Fault::Torn)
            inner_->write(path, offset, bytes.left(bytes.size() / 2));
        fail(path);
    }
    inner_->write(path, offset, bytes);
}

void FaultyFileSystem::sync(const QString& path)
{
    checkPower(path);
    track(path);
    inner_->sync(path);
    const int file = current_.value(path);
    // Only the bytes become durable here; a new name still vanishes at a cut until its folder is
    // synced.
    if (file != None)
        durableBytes_[size_t(file)] = inner_->read(path, 0, -1);
}

void FaultyFileSystem::syncFolder(const QString& folder)
{
    checkPower(folder);
    inner_->syncFolder(folder);
    for (auto it = current_.cbegin(); it != current_.cend(); ++it) {
        // None is copied too, which makes removals and the old names of renames durable.
        if (folderOf(it.key()) == folder)
            durable_.insert(it.key(), it.value());
    }
}

void FaultyFileSystem::createFile(const QString& path, const QByteArray& bytes)
{
    checkPower(path);
    track(path);
    const auto landing = [&] {
        durable_.insert(path, newFile(bytes.left(landed(0, bytes.size()))));
    };
    if (strikes(path, landing)) {
        if (fault_ == Fault::Torn)
            inner_->createFile(path, bytes.left(bytes.size() / 2));
        fail(path);
    }
    inner_->createFile(path, bytes);
    // Until it is synced the disk holds none of its bytes.
    current_.insert(path, newFile({}));
}

void FaultyFileSystem::removeFile(const QString& path)
{
    checkPower(path);
    track(path);
    if (strikes(path, [&] { durable_.insert(path, None); }))
        fail(path);
    inner_->removeFile(path);
    current_.insert(path, None);
}

void FaultyFileSystem::renameFile(const QString& from, const QString& to)
{
    checkPower(from);
    track(from);
    track(to);
    const auto landing = [&] {
        // Both names change together, so a cut during the rename leaves the new arrangement, with
        // only the bytes already durable.
        durable_.insert(to, current_.value(from));
        durable_.insert(from, None);
    };
    if (strikes(from, landing))
        fail(from);
    inner_->renameFile(from, to);
    current_.insert(to, current_.value(from));
    current_.insert(from, None);
}

void FaultyFileSystem::copyFile(const QString& from, const QString& to)
{
    checkPower(to);
    track(to);
    const auto landing = [&] {
        // Takes the source as the program sees it, unsynced writes included.
        const QByteArray bytes = inner_->read(from, 0, -1);
        durable_.insert(to, newFile(bytes.left(landed(0, bytes.size()))));
    };
    if (strikes(to, landing))
        fail(to);
    inner_->copyFile(from, to);
    // A file replaced in place keeps its old bytes on the disk until synced.
    if (current_.value(to) == None)
        current_.insert(to, newFile({}));
}

std::unique_ptr<FileLock> FaultyFileSystem::lock(const QString& path, LockMode mode)
{
    checkPower(path);
    return inner_->lock(path, mode);
}

} // namespace korvel
