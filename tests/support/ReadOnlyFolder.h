// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <memory>
#include <utility>

#include "store/engine/FileSystem.h"

namespace korvel::test {

// The real files, with every change in one folder refused as the file system
// refuses a user who may read but not write them (EACCES), locks to write
// included. Tests run as root, who may write any file, so the refusal is made here.
class ReadOnlyFolder final : public FileSystem
{
public:
    explicit ReadOnlyFolder(QString folder) : folder_(std::move(folder)) {}

    bool exists(const QString& path) const override { return real_.exists(path); }
    bool isDirectory(const QString& path) const override { return real_.isDirectory(path); }
    QStringList fileNames(const QString& folder) const override { return real_.fileNames(folder); }
    qint64 size(const QString& path) const override { return real_.size(path); }
    QByteArray read(const QString& path, qint64 offset, qint64 length) const override
    {
        return real_.read(path, offset, length);
    }
    void createFile(const QString& path, const QByteArray& bytes) override
    {
        refuse(path);
        real_.createFile(path, bytes);
    }
    void write(const QString& path, qint64 offset, const QByteArray& bytes) override
    {
        refuse(path);
        real_.write(path, offset, bytes);
    }
    void sync(const QString& path) override { real_.sync(path); }
    void syncFolder(const QString& folder) override { real_.syncFolder(folder); }
    void removeFile(const QString& path) override
    {
        refuse(path);
        real_.removeFile(path);
    }
    void renameFile(const QString& from, const QString& to) override
    {
        refuse(from);
        refuse(to);
        real_.renameFile(from, to);
    }
    void copyFile(const QString& from, const QString& to) override
    {
        refuse(to);
        real_.copyFile(from, to);
    }
    std::unique_ptr<FileLock> lock(const QString& path, LockMode mode) override
    {
        if (mode == LockMode::Exclusive)
            refuse(path);
        return real_.lock(path, mode);
    }

private:
    void refuse(const QString& path) const
    {
        if (path.startsWith(folder_))
            fileerrors::permission(path, true);
    }

    QString folder_;
    RealFileSystem real_;
};

} // namespace korvel::test
