// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/engine/FileSystem.h"

#include <memory>

namespace korvel {

// Counts the bytes read through it, to show what a statement reads.
class CountingFiles final : public FileSystem
{
public:
    explicit CountingFiles(std::shared_ptr<FileSystem> inner) : inner_(std::move(inner)) {}
    qint64 bytesRead = 0;

    bool exists(const QString& path) const override { return inner_->exists(path); }
    bool isDirectory(const QString& path) const override { return inner_->isDirectory(path); }
    QStringList fileNames(const QString& folder) const override
    {
        return inner_->fileNames(folder);
    }
    qint64 size(const QString& path) const override { return inner_->size(path); }
    FileStamp stamp(const QString& path) const override { return inner_->stamp(path); }
    QByteArray read(const QString& path, qint64 offset, qint64 length) const override
    {
        QByteArray bytes = inner_->read(path, offset, length);
        const_cast<CountingFiles*>(this)->bytesRead += bytes.size();
        return bytes;
    }
    void createFile(const QString& path, const QByteArray& bytes) override
    {
        inner_->createFile(path, bytes);
    }
    void write(const QString& path, qint64 offset, const QByteArray& bytes) override
    {
        inner_->write(path, offset, bytes);
    }
    void sync(const QString& path) override { inner_->sync(path); }
    void syncFolder(const QString& folder) override { inner_->syncFolder(folder); }
    void removeFile(const QString& path) override { inner_->removeFile(path); }
    void renameFile(const QString& from, const QString& to) override
    {
        inner_->renameFile(from, to);
    }
    void copyFile(const QString& from, const QString& to) override { inner_->copyFile(from, to); }
    std::unique_ptr<FileLock> lock(const QString& path, LockMode mode) override
    {
        return inner_->lock(path, mode);
    }

private:
    std::shared_ptr<FileSystem> inner_;
};

} // namespace korvel
