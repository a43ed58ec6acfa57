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
// change of a file (write, create, remove, rename, copy) is one call here, so a
// fault injector wrapped around it can fail or stop the process at any of them.
// Paths are absolute. Every failure throws StoreError naming the file.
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

    // Makes a new file; fails when one of that name exists.
    virtual void create(const QString& path, const QByteArray& bytes) = 0;
    // Writes into an existing file, growing it when offset + size passes its end.
    virtual void write(const QString& path, qint64 offset, const QByteArray& bytes) = 0;
    // Makes what was written so far durable before anything written after it.
    virtual void sync(const QString& path) = 0;
    virtual void remove(const QString& path) = 0;
    virtual void rename(const QString& from, const QString& to) = 0; // replaces `to`
    virtual void copy(const QString& from, const QString& to) = 0;   // replaces `to`

    // Never waits: a lock held elsewhere throws StoreError saying the file is in use.
    virtual std::unique_ptr<FileLock> lock(const QString& path, LockMode mode) = 0;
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
    void create(const QString& path, const QByteArray& bytes) override;
    void write(const QString& path, qint64 offset, const QByteArray& bytes) override;
    void sync(const QString& path) override;
    void remove(const QString& path) override;
    void rename(const QString& from, const QString& to) override;
    void copy(const QString& from, const QString& to) override;
    std::unique_ptr<FileLock> lock(const QString& path, LockMode mode) override;
};

// Texts of the errors every form of the file interface raises.
namespace fileerrors {
QString displayName(const QString& path); // the file name without its folder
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
