// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/engine/FileSystem.h"

#include <memory>

namespace korvel {

// Wraps another file interface, counts the changes made through it (write,
// create, remove, rename, copy; 1 is the first) and at the chosen one fails
// or ends the process, so every writer can be checked against a crash at each
// point of its work.
class FaultyFileSystem final : public FileSystem
{
public:
    enum class Fault {
        Throw, // the change is not made; a StoreError is thrown
        Torn,  // a write puts down only its first half, then throws
        Kill,  // the process is killed (SIGKILL) before the change
    };

    explicit FaultyFileSystem(std::shared_ptr<FileSystem> inner);

    void failAt(int change, Fault fault = Fault::Throw); // 0 switches faults off
    int changes() const { return changes_; }
    void resetCount() { changes_ = 0; }

    bool exists(const QString& path) const override;
    bool isDirectory(const QString& path) const override;
    QStringList fileNames(const QString& folder) const override;
    qint64 size(const QString& path) const override;
    FileStamp stamp(const QString& path) const override;
    QByteArray read(const QString& path, qint64 offset, qint64 length) const override;
    void create(const QString& path, const QByteArray& bytes) override;
    void write(const QString& path, qint64 offset, const QByteArray& bytes) override;
    void sync(const QString& path) override;
    void remove(const QString& path) override;
    void rename(const QString& from, const QString& to) override;
    void copy(const QString& from, const QString& to) override;
    std::unique_ptr<FileLock> lock(const QString& path, LockMode mode) override;

private:
    // Counts one change; true when it is the one that must fail.
    bool strikes(const QString& path);
    [[noreturn]] void fail(const QString& path);

    std::shared_ptr<FileSystem> inner_;
    int changes_ = 0;
    int failAt_ = 0;
    Fault fault_ = Fault::Throw;
};

} // namespace korvel
