// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/engine/StoreError.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <memory>

namespace korvel {

// An advisory lock on one file, held until the object is destroyed.
class FileLock
{
public:
    virtual ~FileLock() = default;
};

enum class LockMode { Shared, Exclusive };

// What tells one state of a file from another without reading it: its
// identity, size and change times, or (in memory) a change counter. Two equal
// known stamps mean the file has not changed in between; an unknown stamp
// equals nothing, so whatever was kept of the file is read again.
struct FileStamp
{
    bool known = false;
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;
    quint64 generation = 0;

    bool operator==(const FileStamp& other) const
    {
        return known && other.known && device == other.device && inode == other.inode &&
               size == other.size && modifiedNs == other.modifiedNs &&
               changedNs == other.changedNs && generation == other.generation;
    }
};

// The one narrow interface through which the table engine reaches files. Every
// change of a file (write, create, remove, rename, copy) is one primitive call
// here, so a fault injector wrapped around it can fail, stop the process or
// cut the power at any of them. Paths are absolute. Every failure throws
// StoreError naming the file.
//
// Durability follows the disk's rules: what a primitive writes may be lost in
// a power cut until sync() of that file; a primitive that creates, removes or
// renames a name may be undone until syncFolder() of its folder. The
// non-virtual create, remove, rename and copy below are the forms every
// caller uses: each returns only once its result survives a power cut (a new
// file's bytes synced before its name is made durable), so no caller has to
// remember a sync.
class FileSystem
{
public:
    virtual ~FileSystem() = default;

    virtual bool exists(const QString& path) const = 0; // a regular file
    virtual bool isDirectory(const QString& path) const = 0;
    virtual QStringList fileNames(const QString& folder) const = 0; // names only, no folders
    virtual qint64 size(const QString& path) const = 0;
    // The file's stamp; an unknown one when it is missing or cannot be told.
    virtual FileStamp stamp(const QString& path) const
    {
        (void)path;
        return {};
    }
    // length -1 reads to the end; a read past the end returns what there is.
    virtual QByteArray read(const QString& path, qint64 offset = 0, qint64 length = -1) const = 0;
    // Reads up to length bytes at offset into memory the caller holds;
    // returns how many there were.
    virtual qint64 readInto(const QString& path, qint64 offset, char* into, qint64 length) const
    {
        const QByteArray bytes = read(path, offset, length);
        std::copy(bytes.cbegin(), bytes.cend(), into);
        return bytes.size();
    }

    // The whole file mapped read-only, its length in length; null where a
    // file is not mapped (the in-memory form, a small file), and then it is
    // read. The caller keeps the file from being cut short while it holds the
    // mapping (a shared lock does).
    virtual std::shared_ptr<const char> map(const QString& path, qint64& length) const
    {
        (void)path;
        length = 0;
        return nullptr;
    }

    // Writes into an existing file, growing it when offset + size passes its end.
    virtual void write(const QString& path, qint64 offset, const QByteArray& bytes) = 0;
    // Makes what was written to the file so far durable (its data and size).
    virtual void sync(const QString& path) = 0;
    // Makes the names made, removed or renamed in the folder so far durable.
    virtual void syncFolder(const QString& folder) = 0;

    // The primitives behind the durable forms below; only file interfaces
    // (and wrappers of them) call these directly.
    // Makes a new file; fails when one of that name exists.
    virtual void createFile(const QString& path, const QByteArray& bytes) = 0;
    virtual void removeFile(const QString& path) = 0;
    virtual void renameFile(const QString& from, const QString& to) = 0; // replaces `to`
    virtual void copyFile(const QString& from, const QString& to) = 0;   // replaces `to`

    // Makes a new file with its bytes; fails when one of that name exists.
    void create(const QString& path, const QByteArray& bytes);
    void remove(const QString& path);
    void rename(const QString& from, const QString& to); // replaces `to`
    void copy(const QString& from, const QString& to);   // replaces `to`

    // Never waits: a lock held elsewhere throws StoreError saying the file is in use.
    virtual std::unique_ptr<FileLock> lock(const QString& path, LockMode mode) = 0;

    // The folder a path lies in, without its final separator.
    static QString folderOf(const QString& path);
};

// The real files (POSIX), with flock() advisory locks.
class RealFileSystem final : public FileSystem
{
public:
    bool exists(const QString& path) const override;
    bool isDirectory(const QString& path) const override;
    QStringList fileNames(const QString& folder) const override;
    qint64 size(const QString& path) const override;
    FileStamp stamp(const QString& path) const override;
    QByteArray read(const QString& path, qint64 offset, qint64 length) const override;
    qint64 readInto(const QString& path, qint64 offset, char* into, qint64 length) const override;
    std::shared_ptr<const char> map(const QString& path, qint64& length) const override;
    void write(const QString& path, qint64 offset, const QByteArray& bytes) override;
    void sync(const QString& path) override;
    void syncFolder(const QString& folder) override;
    void createFile(const QString& path, const QByteArray& bytes) override;
    void removeFile(const QString& path) override;
    void renameFile(const QString& from, const QString& to) override;
    void copyFile(const QString& from, const QString& to) override;
    std::unique_ptr<FileLock> lock(const QString& path, LockMode mode) override;
};

// Texts of the errors every form of the file interface raises.
namespace fileerrors {
QString displayName(const QString& path); // the file name without its folder
// MemoFile for a memo file's path (.dbt, .fpt in any letter case), else Other.
StoreError::About about(const QString& path);
[[noreturn]] void notFound(const QString& path);
[[noreturn]] void inUse(const QString& path);
[[noreturn]] void alreadyExists(const QString& path);
[[noreturn]] void permission(const QString& path, bool writing);
[[noreturn]] void isFolder(const QString& path); // a folder where a file must be
// An input/output failure unless the kind says otherwise.
[[noreturn]] void failed(const QString& path, const QString& cause,
                         StoreError::Kind kind = StoreError::Kind::InputOutput);
} // namespace fileerrors

} // namespace korvel
