// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <memory>
#include <utility>

#include "store/engine/FileSystem.h"

namespace korvel::test {

// A test's own file system over another (the real files unless told): every
// call passes through unchanged, and a test overrides the few it changes.
// Reads in place (readInto, map) take the base's forms, so they pass
// through read() as well.
class ForwardingFiles : public FileSystem
{
public:
    explicit ForwardingFiles(std::shared_ptr<FileSystem> inner = std::make_shared<RealFileSystem>())
        : inner_(std::move(inner))
    {
    }

    bool exists(const QString& path) const override { return inner_->exists(path); }
    bool isDirectory(const QString& path) const override { return inner_->isDirectory(path); }
    QStringList fileNames(const QString& folder) const override
    {
        return inner_->fileNames(folder);
    }
    qint64 size(const QString& path) const override { return inner_->size(path); }
    QByteArray read(const QString& path, qint64 offset, qint64 length) const override
    {
        return inner_->read(path, offset, length);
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

protected:
    FileSystem& inner() const { return *inner_; }

private:
    std::shared_ptr<FileSystem> inner_;
};

} // namespace korvel::test
