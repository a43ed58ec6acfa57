// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/engine/MemoryFileSystem.h"

#include <QFileInfo>

namespace korvel {

namespace {

// Keeps files in memory as a map from path to bytes, beside a set of known folders, and raises the
// errors of fileerrors. Each change of a file's contents goes through changed(), whose counter
// feeds stamp(), so cached data can be told from current data. Locks live in a table shared with
// the lock objects that release them. Folder paths lose their trailing slashes before they are
// stored or compared, so "/a/" and "/a" are one folder, while the root "/" stays.
QString withoutTrailingSlash(QString folder)
{
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder;
}

// Releases in its destructor what MemoryFileSystem::lock has already entered in the table;
// constructing one registers nothing.
class MemoryLock final : public FileLock
{
public:
    MemoryLock(std::shared_ptr<MemoryFileSystem::LockTable> table, QString path, LockMode mode)
        : table_(std::move(table)), path_(std::move(path)), mode_(mode)
    {
    }
    ~MemoryLock() override
    {
        // Of two shared locks the first release leaves a count of 1, and the second drops the
        // entry.
        if (mode_ == LockMode::Exclusive) {
            table_->exclusive.remove(path_);
        } else if (--table_->shared[path_] <= 0) {
            table_->shared.remove(path_);
        }
    }

private:
    // Shared ownership lets a lock be released even after its file system is gone.
    std::shared_ptr<MemoryFileSystem::LockTable> table_;
    QString path_;
    LockMode mode_;
};

} // namespace

MemoryFileSystem::MemoryFileSystem() : locks_(std::make_shared<LockTable>()) {}

void MemoryFileSystem::addFolder(const QString& folder)
{
    folders_.insert(withoutTrailingSlash(folder));
}

// Unlike createFile, replaces an existing file and makes the folder known by itself.
void MemoryFileSystem::put(const QString& path, const QByteArray& bytes)
{
    addFolder(folderOf(path));
    files_.insert(path, bytes);
    changed(path);
}

// One counter serves all files and is not set back on removal, so a file removed and made again
// under the same name gets a new stamp even with equal bytes.
void MemoryFileSystem::changed(const QString& path)
{
    generations_.insert(path, ++lastGeneration_);
}

FileStamp MemoryFileSystem::stamp(const QString& path) const
{
    const auto it = files_.constFind(path);
    if (it == files_.cend())
        return {};
    FileStamp stamp;
    stamp.known = true;
    stamp.size = it->size();
    stamp.generation = generations_.value(path);
    return stamp;
}

// A missing file gives empty bytes here, where read() throws.
QByteArray MemoryFileSystem::contents(const QString& path) const
{
    return files_.value(path);
}

bool MemoryFileSystem::exists(const QString& path) const
{
    return files_.contains(path);
}

bool MemoryFileSystem::isDirectory(const QString& path) const
{
    return folders_.contains(withoutTrailingSlash(path));
}

// Lists only files lying directly in the folder, sorted so the order does not depend on the map.
QStringList MemoryFileSystem::fileNames(const QString& folder) const
{
    const QString wanted = withoutTrailingSlash(folder);
    QStringList names;
    for (auto it = files_.cbegin(); it != files_.cend(); ++it) {
        if (folderOf(it.key()) == wanted)
            names << QFileInfo(it.key()).fileName();
    }
    names.sort();
    return names;
}

qint64 MemoryFileSystem::size(const QString& path) const
{
    const auto it = files_.constFind(path);
    if (it == files_.cend())
        fileerrors::notFound(path);
    return it->size();
}

QByteArray MemoryFileSystem::read(const QString& path, qint64 offset, qint64 length) const
{
    const auto it = files_.constFind(path);
    if (it == files_.cend())
        fileerrors::notFound(path);
    if (offset >= it->size())
        return {};
    // A length of -1 makes mid() take everything up to the end.
    return it->mid(offset, length);
}

void MemoryFileSystem::createFile(const QString& path, const QByteArray& bytes)
{
    if (files_.contains(path))
        fileerrors::alreadyExists(path);
    if (!isDirectory(folderOf(path)))
        fileerrors::notFound(path);
    files_.insert(path, bytes);
    changed(path);
}

void MemoryFileSystem::write(const QString& path, qint64 offset, const QByteArray& bytes)
{
    auto it = files_.find(path);
    if (it == files_.end())
        fileerrors::notFound(path);
    // Bytes between the old end and offset become zero: writing 4 bytes at 12 into a 10-byte file
    // gives 16 bytes, with 10 and 11 zero. A write that ends earlier leaves the rest of the file
    // as it was.
    if (it->size() < offset + bytes.size())
        it->resize(offset + bytes.size(), '\0');
    std::copy(bytes.cbegin(), bytes.cend(), it->begin() + offset);
    changed(path);
}

// Nothing waits to be made durable in memory; only the error for a missing file remains.
void MemoryFileSystem::sync(const QString& path)
{
    if (!files_.contains(path))
        fileerrors::notFound(path);
}

void MemoryFileSystem::syncFolder(const QString& folder)
{
    if (!isDirectory(folder))
        fileerrors::notFound(folder);
}

void MemoryFileSystem::removeFile(const QString& path)
{
    if (files_.remove(path) == 0)
        fileerrors::notFound(path);
    generations_.remove(path);
}

void MemoryFileSystem::renameFile(const QString& from, const QString& to)
{
    if (!files_.contains(from))
        fileerrors::notFound(from);
    files_.insert(to, files_.take(from));
    // The old name loses its counter and the target gets a fresh one, so a stamp taken of a file
    // replaced at `to` no longer matches.
    generations_.remove(from);
    changed(to);
}

void MemoryFileSystem::copyFile(const QString& from, const QString& to)
{
    const auto it = files_.constFind(from);
    if (it == files_.cend())
        fileerrors::notFound(from);
    if (!isDirectory(folderOf(to)))
        fileerrors::notFound(to);
    files_.insert(to, *it);
    changed(to);
}

// Any number of shared locks may stand together, but an exclusive one stands alone. Conflicts
// throw before the table is changed, so a refused lock leaves nothing behind.
std::unique_ptr<FileLock> MemoryFileSystem::lock(const QString& path, LockMode mode)
{
    if (!files_.contains(path))
        fileerrors::notFound(path);
    if (locks_->exclusive.contains(path))
        fileerrors::inUse(path);
    if (mode == LockMode::Exclusive) {
        // value() reads the count without adding an entry for a path nobody has locked.
        if (locks_->shared.value(path) > 0)
            fileerrors::inUse(path);
        locks_->exclusive.insert(path);
    } else {
        ++locks_->shared[path];
    }
    return std::make_unique<MemoryLock>(locks_, path, mode);
}

} // namespace korvel
