// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <memory>
#include <utility>

#include "support/ForwardingFiles.h"

namespace korvel::test {

// The real files, with every change in one folder refused as the file system
// refuses a user who may read but not write them (EACCES), locks to write
// included. Tests run as root, who may write any file, so the refusal is made here.
class ReadOnlyFolder final : public ForwardingFiles
{
public:
    explicit ReadOnlyFolder(QString folder) : folder_(std::move(folder)) {}

    void createFile(const QString& path, const QByteArray& bytes) override
    {
        refuse(path);
        ForwardingFiles::createFile(path, bytes);
    }
    void write(const QString& path, qint64 offset, const QByteArray& bytes) override
    {
        refuse(path);
        ForwardingFiles::write(path, offset, bytes);
    }
    void removeFile(const QString& path) override
    {
        refuse(path);
        ForwardingFiles::removeFile(path);
    }
    void renameFile(const QString& from, const QString& to) override
    {
        refuse(from);
        refuse(to);
        ForwardingFiles::renameFile(from, to);
    }
    void copyFile(const QString& from, const QString& to) override
    {
        refuse(to);
        ForwardingFiles::copyFile(from, to);
    }
    std::unique_ptr<FileLock> lock(const QString& path, LockMode mode) override
    {
        if (mode == LockMode::Exclusive)
            refuse(path);
        return ForwardingFiles::lock(path, mode);
    }

private:
    void refuse(const QString& path) const
    {
        if (path.startsWith(folder_))
            fileerrors::permission(path, true);
    }

    QString folder_;
};

} // namespace korvel::test
