// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/engine/FileSystem.h"

#include <QHash>
#include <QSet>
#include <memory>

namespace korvel {

// Files kept in memory, for fast tests. Folders exist once added (or once a
// file is put in them); locks conflict between holders as flock() locks do.
// Everything is durable at once: the fault injector's power-loss mode keeps
// what a power cut would take.
class MemoryFileSystem final : public FileSystem
{
public:
    MemoryFileSystem();

    void addFolder(const QString& folder);
    void put(const QString& path, const QByteArray& bytes); // test set-up, bypasses locks
    QByteArray contents(const QString& path) const;         // "" when missing

    bool exists(const QString& path) const override;
    bool isDirectory(const QString& path) const override;
    QStringList fileNames(const QString& folder) const override;
    qint64 size(const QString& path) const override;
    FileStamp stamp(const QString& path) const override;
    QByteArray read(const QString& path, qint64 offset, qint64 length) const override;
    void write(const QString& path, qint64 offset, const QByteArray& bytes) override;
    void sync(const QString& path) override;
    void syncFolder(const QString& folder) override;
    void createFile(const QString& path, const QByteArray& bytes) override;
    void removeFile(const QString& path) override;
    void renameFile(const QString& from, const QString& to) override;
    void copyFile(const QString& from, const QString& to) override;
    std::unique_ptr<FileLock> lock(const QString& path, LockMode mode) override;

    struct LockTable
    {
        QHash<QString, int> shared;
        QSet<QString> exclusive;
    };

private:
    void changed(const QString& path);

    QHash<QString, QByteArray> files_;
    QHash<QString, quint64> generations_; // a fresh number at every change of a file
    quint64 lastGeneration_ = 0;
    QSet<QString> folders_;
    std::shared_ptr<LockTable> locks_;
};

} // namespace korvel
