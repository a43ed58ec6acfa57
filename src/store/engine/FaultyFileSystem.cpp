// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/engine/FaultyFileSystem.h"

#include "store/engine/StoreError.h"

#include <csignal>
#include <unistd.h>

namespace korvel {

FaultyFileSystem::FaultyFileSystem(std::shared_ptr<FileSystem> inner) : inner_(std::move(inner)) {}

void FaultyFileSystem::failAt(int change, Fault fault)
{
    failAt_ = change;
    fault_ = fault;
}

bool FaultyFileSystem::strikes(const QString& path)
{
    ++changes_;
    if (failAt_ <= 0 || changes_ != failAt_)
        return false;
    if (fault_ == Fault::Kill) {
        ::raise(SIGKILL);
        ::_exit(137); // not reached
    }
    Q_UNUSED(path);
    return true;
}

void FaultyFileSystem::fail(const QString& path)
{
    fileerrors::failed(path, QStringLiteral("сбой записи %1 (проверочный)").arg(changes_));
}

bool FaultyFileSystem::exists(const QString& path) const
{
    return inner_->exists(path);
}

bool FaultyFileSystem::isDirectory(const QString& path) const
{
    return inner_->isDirectory(path);
}

QStringList FaultyFileSystem::fileNames(const QString& folder) const
{
    return inner_->fileNames(folder);
}

qint64 FaultyFileSystem::size(const QString& path) const
{
    return inner_->size(path);
}

FileStamp FaultyFileSystem::stamp(const QString& path) const
{
    return inner_->stamp(path);
}

QByteArray FaultyFileSystem::read(const QString& path, qint64 offset, qint64 length) const
{
    return inner_->read(path, offset, length);
}

void FaultyFileSystem::create(const QString& path, const QByteArray& bytes)
{
    if (strikes(path)) {
        if (fault_ == Fault::Torn)
            inner_->create(path, bytes.left(bytes.size() / 2));
        fail(path);
    }
    inner_->create(path, bytes);
}

void FaultyFileSystem::write(const QString& path, qint64 offset, const QByteArray& bytes)
{
    if (strikes(path)) {
        if (fault_ == Fault::Torn)
            inner_->write(path, offset, bytes.left(bytes.size() / 2));
        fail(path);
    }
    inner_->write(path, offset, bytes);
}

void FaultyFileSystem::sync(const QString& path)
{
    inner_->sync(path);
}

void FaultyFileSystem::remove(const QString& path)
{
    if (strikes(path))
        fail(path);
    inner_->remove(path);
}

void FaultyFileSystem::rename(const QString& from, const QString& to)
{
    if (strikes(from))
        fail(from);
    inner_->rename(from, to);
}

void FaultyFileSystem::copy(const QString& from, const QString& to)
{
    if (strikes(to))
        fail(to);
    inner_->copy(from, to);
}

std::unique_ptr<FileLock> FaultyFileSystem::lock(const QString& path, LockMode mode)
{
    return inner_->lock(path, mode);
}

} // namespace korvel
