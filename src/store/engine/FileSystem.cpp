// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/engine/FileSystem.h"

#include "store/engine/Pieces.h"
#include "store/engine/StoreError.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#ifndef MADV_POPULATE_READ
#define MADV_POPULATE_READ 22 // Linux 5.14; older C libraries do not name it
#endif

namespace korvel {

namespace fileerrors {

QString displayName(const QString& path)
{
    return QFileInfo(path).fileName();
}

StoreError::About about(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix();
    const bool memo = suffix.compare(QLatin1String("dbt"), Qt::CaseInsensitive) == 0 ||
                      suffix.compare(QLatin1String("fpt"), Qt::CaseInsensitive) == 0;
    return memo ? StoreError::About::MemoFile : StoreError::About::Other;
}

void notFound(const QString& path)
{
    throw StoreError(StoreError::Kind::NotFound,
                     QStringLiteral("Файл %1 не найден.").arg(displayName(path)), about(path));
}

void inUse(const QString& path)
{
    throw StoreError(StoreError::Kind::InUse,
                     QStringLiteral("Файл %1 занят другим приложением.").arg(displayName(path)),
                     about(path));
}

void alreadyExists(const QString& path)
{
    throw StoreError(StoreError::Kind::Refused,
                     QStringLiteral("Файл %1 уже существует.").arg(displayName(path)), about(path));
}

void permission(const QString& path, bool writing)
{
    throw StoreError(StoreError::Kind::Permission,
                     (writing ? QStringLiteral("Нет прав на изменение файла %1: доступ только для "
                                               "чтения.")
                              : QStringLiteral("Нет прав на чтение файла %1."))
                         .arg(displayName(path)),
                     about(path));
}

void isFolder(const QString& path)
{
    throw StoreError(StoreError::Kind::InputOutput,
                     QStringLiteral("%1 - это папка, а не файл.").arg(displayName(path)),
                     about(path));
}

void failed(const QString& path, const QString& cause, StoreError::Kind kind)
{
    throw StoreError(kind,
                     QStringLiteral("Ошибка работы с файлом %1: %2.").arg(displayName(path), cause),
                     about(path));
}

} // namespace fileerrors

QString FileSystem::folderOf(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return QStringLiteral(".");
    return slash == 0 ? QStringLiteral("/") : path.left(slash);
}

void FileSystem::create(const QString& path, const QByteArray& bytes)
{
    createFile(path, bytes);
    // The bytes first: a name made durable before them can come back from a
    // power cut naming an empty file.
    sync(path);
    syncFolder(folderOf(path));
}

void FileSystem::remove(const QString& path)
{
    removeFile(path);
    syncFolder(folderOf(path));
}

void FileSystem::rename(const QString& from, const QString& to)
{
    renameFile(from, to);
    syncFolder(folderOf(to));
    if (folderOf(from) != folderOf(to))
        syncFolder(folderOf(from));
}

void FileSystem::copy(const QString& from, const QString& to)
{
    // Copied beside the target and renamed over it, so a cut leaves the old
    // file or the whole copy, never a file cut short.
    const QString building = to + QStringLiteral("~copy");
    copyFile(from, building);
    try {
        sync(building);
        renameFile(building, to);
    } catch (const StoreError&) {
        try {
            removeFile(building);
        } catch (const StoreError&) {
            // The first error is the one the user must see.
        }
        throw;
    }
    syncFolder(folderOf(to));
}

namespace {

QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

[[noreturn]] void fromErrno(const QString& path, bool writing)
{
    const int error = errno;
    if (error == ENOENT || error == ENOTDIR)
        fileerrors::notFound(path);
    if (error == EEXIST)
        fileerrors::alreadyExists(path);
    if (error == EACCES || error == EPERM || error == EROFS)
        fileerrors::permission(path, writing);
    if (error == EISDIR)
        fileerrors::isFolder(path);
    if (error == EWOULDBLOCK || error == EAGAIN)
        fileerrors::inUse(path);
    // The system says why in English; the user reads it in Russian.
    switch (error) {
    case ENOSPC:
        fileerrors::failed(path, QStringLiteral("на диске не осталось места"));
    case EDQUOT:
        fileerrors::failed(path, QStringLiteral("исчерпана дисковая квота"));
    case EFBIG:
        fileerrors::failed(path, QStringLiteral("файл больше, чем позволяет файловая система"));
    case EIO:
        fileerrors::failed(path, QStringLiteral("ошибка ввода-вывода на диске"));
    case ENAMETOOLONG:
        fileerrors::failed(path, QStringLiteral("слишком длинное имя файла"));
    case EMFILE:
    case ENFILE:
        fileerrors::failed(path, QStringLiteral("открыто слишком много файлов"));
    default:
        fileerrors::failed(path, QStringLiteral("%1 (код %2)")
                                     .arg(QString::fromLocal8Bit(std::strerror(error)))
                                     .arg(error));
    }
}

// A file descriptor closed on every way out.
class Descriptor
{
public:
    Descriptor(const QString& path, int flags, mode_t mode = 0644)
        : fd_(::open(native(path).constData(), flags | O_CLOEXEC, mode))
    {
        if (fd_ < 0)
            fromErrno(path, (flags & O_ACCMODE) != O_RDONLY);
    }
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    int release()
    {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

void writeAll(const QString& path, int fd, qint64 offset, const QByteArray& bytes)
{
    const char* data = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        const ssize_t done = ::pwrite(fd, data, size_t(left), off_t(offset));
        if (done < 0) {
            if (errno == EINTR)
                continue;
            fromErrno(path, true);
        }
        data += done;
        offset += done;
        left -= done;
    }
}

class RealLock final : public FileLock
{
public:
    explicit RealLock(int fd) : fd_(fd) {}
    ~RealLock() override
    {
        ::flock(fd_, LOCK_UN);
        ::close(fd_);
    }

private:
    int fd_;
};

} // namespace

bool RealFileSystem::exists(const QString& path) const
{
    struct stat info
    {
    };
    return ::stat(native(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

bool RealFileSystem::isDirectory(const QString& path) const
{
    struct stat info
    {
    };
    return ::stat(native(path).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

QStringList RealFileSystem::fileNames(const QString& folder) const
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

qint64 RealFileSystem::size(const QString& path) const
{
    struct stat info
    {
    };
    if (::stat(native(path).constData(), &info) != 0)
        fromErrno(path, false);
    return qint64(info.st_size);
}

FileStamp RealFileSystem::stamp(const QString& path) const
{
    struct stat info
    {
    };
    if (::stat(native(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return {};
    FileStamp stamp;
    stamp.known = true;
    stamp.device = quint64(info.st_dev);
    stamp.inode = quint64(info.st_ino);
    stamp.size = qint64(info.st_size);
    stamp.modifiedNs = qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    stamp.changedNs = qint64(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec;
    return stamp;
}

namespace {

// Reads up to length bytes at offset from an open file; returns how many there were.
qint64 readAt(const QString& path, int fd, qint64 offset, char* into, qint64 length)
{
    qint64 got = 0;
    while (got < length) {
        const ssize_t done = ::pread(fd, into + got, size_t(length - got), off_t(offset + got));
        if (done < 0) {
            if (errno == EINTR)
                continue;
            fromErrno(path, false);
        }
        if (done == 0)
            break;
        got += done;
    }
    return got;
}

} // namespace

QByteArray RealFileSystem::read(const QString& path, qint64 offset, qint64 length) const
{
    Descriptor fd(path, O_RDONLY);
    struct stat info
    {
    };
    if (::fstat(fd.get(), &info) != 0)
        fromErrno(path, false);
    const qint64 available = qMax<qint64>(0, qint64(info.st_size) - offset);
    const qint64 wanted = length < 0 ? available : qMin(length, available);
    QByteArray bytes(wanted, Qt::Uninitialized);
    bytes.truncate(readAt(path, fd.get(), offset, bytes.data(), wanted));
    return bytes;
}

namespace {

// Maps the pages of a file mapping at once: they are the page cache's own,
// nothing is copied or cleared, and no page faults follow. A few threads map
// a piece each, which takes a fraction of the time one takes for a large file.
void populate(const char* memory, size_t length)
{
    constexpr size_t Page = size_t(2) << 20; // pieces start on a huge page's bound
    constexpr size_t SmallestPiece = size_t(16) << 20;
    const size_t pageCount = (length + Page - 1) / Page;
    const size_t pieceCount = pieces::countFor(length, SmallestPiece, 4);
    pieces::run(pageCount, pieceCount, [&](size_t, size_t first, size_t last) {
        const size_t start = first * Page;
        const size_t end = std::min(last * Page, length);
        if (start >= end)
            return;
        if (::madvise(const_cast<char*>(memory + start), end - start, MADV_POPULATE_READ) == 0)
            return;
        // A kernel without it (before 5.14): a read of each page does as much.
        const auto pageSize = size_t(::sysconf(_SC_PAGESIZE));
        for (size_t page = start; page < end; page += pageSize)
            (void)*static_cast<const volatile char*>(memory + page);
    });
}

} // namespace

std::shared_ptr<const char> RealFileSystem::map(const QString& path, qint64& length) const
{
    // Small files cost more to map than to read.
    constexpr qint64 Smallest = qint64(1) << 20;
    length = 0;
    Descriptor fd(path, O_RDONLY);
    struct stat info;
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < Smallest)
        return nullptr;
    void* memory = ::mmap(nullptr, size_t(info.st_size), PROT_READ, MAP_SHARED, fd.get(), 0);
    if (memory == MAP_FAILED)
        return nullptr;
    length = info.st_size;
    const size_t mapped = size_t(info.st_size);
    populate(static_cast<const char*>(memory), mapped);
    return std::shared_ptr<const char>(static_cast<const char*>(memory), [mapped](const char* p) {
        ::munmap(const_cast<char*>(p), mapped);
    });
}

qint64 RealFileSystem::readInto(const QString& path, qint64 offset, char* into, qint64 length) const
{
    Descriptor fd(path, O_RDONLY);
    return readAt(path, fd.get(), offset, into, length);
}

void RealFileSystem::createFile(const QString& path, const QByteArray& bytes)
{
    Descriptor fd(path, O_WRONLY | O_CREAT | O_EXCL);
    try {
        writeAll(path, fd.get(), 0, bytes);
    } catch (const StoreError&) {
        ::unlink(native(path).constData()); // made here, so no one else's file
        throw;
    }
}

void RealFileSystem::write(const QString& path, qint64 offset, const QByteArray& bytes)
{
    Descriptor fd(path, O_WRONLY);
    writeAll(path, fd.get(), offset, bytes);
}

void RealFileSystem::sync(const QString& path)
{
    Descriptor fd(path, O_RDONLY);
    if (::fdatasync(fd.get()) != 0)
        fromErrno(path, true);
}

void RealFileSystem::syncFolder(const QString& folder)
{
    Descriptor fd(folder, O_RDONLY | O_DIRECTORY);
    // Some file systems cannot sync a folder and say so; their names are as
    // durable as they can make them.
    if (::fsync(fd.get()) != 0 && errno != EINVAL && errno != ENOTSUP)
        fromErrno(folder, true);
}

void RealFileSystem::removeFile(const QString& path)
{
    if (::unlink(native(path).constData()) != 0)
        fromErrno(path, true);
}

void RealFileSystem::renameFile(const QString& from, const QString& to)
{
    if (::rename(native(from).constData(), native(to).constData()) != 0)
        fromErrno(from, true);
}

void RealFileSystem::copyFile(const QString& from, const QString& to)
{
    const QByteArray bytes = read(from, 0, -1);
    Descriptor fd(to, O_WRONLY | O_CREAT | O_TRUNC);
    writeAll(to, fd.get(), 0, bytes);
}

std::unique_ptr<FileLock> RealFileSystem::lock(const QString& path, LockMode mode)
{
    // An exclusive record lock needs a descriptor open for writing; a file
    // that cannot be opened so is reported as a permission, not as in use.
    const bool shared = mode == LockMode::Shared;
    Descriptor fd(path, shared ? O_RDONLY : O_RDWR);
    const int operation = (shared ? LOCK_SH : LOCK_EX) | LOCK_NB;
    while (::flock(fd.get(), operation) != 0) {
        if (errno == EINTR)
            continue;
        if (errno == EWOULDBLOCK)
            fileerrors::inUse(path);
        fromErrno(path, false);
    }
    // Programs that lock with fcntl or lockf see only record locks, and
    // flock never sees theirs: take one of those too, over the whole file.
    // An open-file-description lock belongs to this descriptor, so two locks
    // of this process exclude each other as flock's do, and closing another
    // descriptor of the file does not drop it.
    struct flock range
    {
    };
    range.l_type = shared ? F_RDLCK : F_WRLCK;
    range.l_whence = SEEK_SET;
    while (::fcntl(fd.get(), F_OFD_SETLK, &range) != 0) {
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EACCES)
            fileerrors::inUse(path);
        fromErrno(path, false);
    }
    return std::make_unique<RealLock>(fd.release());
}

} // namespace korvel
