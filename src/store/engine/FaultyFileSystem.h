// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/engine/FileSystem.h"

#include <QHash>
#include <functional>
#include <memory>
#include <vector>

namespace korvel {

// Wraps another file interface, counts the changes made through it (write,
// create, remove, rename, copy; 1 is the first) and at the chosen one fails,
// ends the process or cuts the power, so every writer can be checked against
// a crash at each point of its work.
//
// For a power cut it keeps what the disk would hold: the bytes of each file
// as of its last sync and the names of each folder as of its last folder
// sync (a file it has not seen changed yet counts as durable as it is). At
// the cut the inner files are put back to that, every later call fails as a
// machine without power would, and the process carries on so that a test can
// look at what is left.
class FaultyFileSystem final : public FileSystem
{
public:
    enum class Fault {
        Throw,     // the change is not made; a StoreError is thrown
        Torn,      // a write puts down only its first half, then throws
        Kill,      // the process is killed (SIGKILL) before the change
        PowerCut,  // the power goes while the change is on its way: what
                   // reaches the disk of it ends at a 512-byte boundary (a
                   // write within one sector reaches it whole)
        PowerLost, // the power goes just before the change
    };

    explicit FaultyFileSystem(std::shared_ptr<FileSystem> inner);

    void failAt(int change, Fault fault = Fault::Throw); // 0 switches faults off
    int changes() const { return changes_; }
    void resetCount() { changes_ = 0; }
    // The power goes now, between changes.
    void cutPower();
    bool powerLost() const { return dead_; }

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

    // The unit a disk writes whole. When the power goes during a write, what
    // reaches the disk of it ends at its last sector boundary; a write within
    // one sector reaches it whole.
    static constexpr qint64 SectorSize = 512;
    static qint64 landed(qint64 offset, qint64 length);

private:
    static constexpr int None = -1; // no file under the name

    // Counts one change; true when it is the one that must fail. A power cut
    // lets landing() put down what reaches the disk, cuts and throws.
    bool strikes(const QString& path, const std::function<void()>& landing = {});
    [[noreturn]] void fail(const QString& path) const;
    void checkPower(const QString& path) const;

    // What the disk holds of a name, taken from the inner files the first time
    // it is changed.
    void track(const QString& path);
    int newFile(QByteArray durable);
    static void putAt(QByteArray& into, qint64 offset, QByteArrayView bytes);
    void restoreDurable();

    std::shared_ptr<FileSystem> inner_;
    int changes_ = 0;
    int failAt_ = 0;
    Fault fault_ = Fault::Throw;
    bool dead_ = false;

    std::vector<QByteArray> durableBytes_; // of each file as the disk holds it
    QHash<QString, int> current_;          // the file each name has now
    QHash<QString, int> durable_;          // the file each name has on the disk
};

} // namespace korvel
