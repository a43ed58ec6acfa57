// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/engine/TableData.h"

#include "store/engine/DamagedFile.h"
#include "store/engine/DbfLayout.h"
#include "store/engine/FileSystem.h"
#include "store/engine/Pieces.h"
#include "store/engine/ShortDate.h"
#include "store/engine/StoreError.h"
#include "store/engine/TextCodec.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <mutex>
#include <sys/mman.h>
#include <utility>

namespace korvel {

std::optional<QDate> parseStoredDate(QByteArrayView bytes)
{
    if (bytes.size() != dbf::DateLength)
        return std::nullopt;
    int parts[3] = {0, 0, 0};
    const int widths[3] = {4, 2, 2};
    int at = 0;
    for (int p = 0; p < 3; ++p) {
        for (int i = 0; i < widths[p]; ++i, ++at) {
            const char c = bytes[at];
            if (c < '0' || c > '9')
                return std::nullopt;
            parts[p] = parts[p] * 10 + (c - '0');
        }
    }
    const QDate date(parts[0], parts[1], parts[2]);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

const TextCodec& codecForTable(std::uint8_t languageDriver, QByteArrayView records)
{
    if (const TextCodec* codec = TextCodec::forLanguageDriver(languageDriver))
        return *codec;
    return TextCodec::guessCyrillic(records.data(), records.size());
}

struct TableData::MemoStore
{
    // Only ever grows at its end: a version reads the first bytes it knows of.
    QByteArray bytes;
    std::shared_ptr<const void> mapping; // what bytes point into, when mapped
};

qsizetype TableData::trimmedLength(const char* bytes, qsizetype length)
{
    // A byte is a blank or a NUL exactly when it has no bit but 0x20 set.
    constexpr quint64 NotPad = 0xDFDFDFDFDFDFDFDFull;
    // Most of a 100-byte field is padding: 32 bytes a step over it.
    while (length >= 32) {
        quint64 words[4];
        std::memcpy(words, bytes + length - 32, 32);
        if (((words[0] | words[1] | words[2] | words[3]) & NotPad) != 0)
            break;
        length -= 32;
    }
    while (length >= 8) {
        quint64 word;
        std::memcpy(&word, bytes + length - 8, 8);
        if ((word & NotPad) != 0)
            break;
        length -= 8;
    }
    while (length > 0 && (bytes[length - 1] == ' ' || bytes[length - 1] == '\0'))
        --length;
    return length;
}

void TableData::readHeader(qint64 size, const QByteArray& headerBytes)
{
    header_ = DbfHeader::parse(headerBytes, path_, size);
    size_ = size;
    hasMemoFields_ = header_.hasMemo();
}

void TableData::readBlock(const FileSystem& files, qint64 block)
{
    const qint64 first = block * BlockRecords;
    const qint64 records = qMin(BlockRecords, count_ - first);
    const qint64 length = records * header_.recordLength;
    auto bytes =
        std::make_shared<const QByteArray>(files.read(path_, header_.recordOffset(first), length));
    if (bytes->size() != length) {
        damagedFile(path_, atOffset(header_.recordOffset(first) + bytes->size()),
                    QStringLiteral("файл стал короче, пока его читали"));
    }
    const char* start = bytes->constData();
    blocks_[size_t(block)] = std::shared_ptr<const char>(std::move(bytes), start);
}

namespace {

// Memory for the records of a table. Large tables get a mapping the kernel
// backs only where it is written, so a file that claims more records than it
// soundly holds costs only what is read, and may back with huge pages: a
// page fault per 2 MiB instead of per 4 KiB is much of the cost of reading a
// large table into fresh memory.
// The memory of the last table version released, kept for the next one read
// whole: its pages are already the process's, so reading into them costs a
// copy and no page faults, and the kernel may take them back meanwhile.
struct SpareMemory
{
    std::mutex guard;
    char* memory = nullptr;
    size_t length = 0;
};

SpareMemory& spare()
{
    static auto* kept = new SpareMemory; // outlives every version
    return *kept;
}

void releaseRecordMemory(char* memory, size_t length)
{
    SpareMemory& s = spare();
    char* dropped = memory;
    size_t droppedLength = length;
    {
        const std::lock_guard lock(s.guard);
        if (length >= s.length) {
            ::madvise(memory, length, MADV_FREE);
            std::swap(dropped, s.memory);
            std::swap(droppedLength, s.length);
        }
    }
    if (dropped)
        ::munmap(dropped, droppedLength);
}

std::shared_ptr<char> recordMemory(qint64 bytes, const QString& path)
{
    constexpr qint64 Huge = qint64(2) << 20;
    if (bytes < Huge)
        return std::shared_ptr<char>(new char[size_t(qMax<qint64>(bytes, 1))],
                                     std::default_delete<char[]>());
    const size_t length = size_t((bytes + Huge - 1) / Huge * Huge);
    // A released version's memory of about the same size is taken first.
    void* memory = nullptr;
    size_t taken = length;
    {
        SpareMemory& s = spare();
        const std::lock_guard lock(s.guard);
        if (s.memory && s.length >= length && s.length / 2 <= length) {
            memory = std::exchange(s.memory, nullptr);
            taken = std::exchange(s.length, 0);
        }
    }
    if (!memory) {
        memory = ::mmap(nullptr, length, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (memory == MAP_FAILED) {
            throw StoreError(StoreError::Kind::InputOutput,
                             QStringLiteral("Файл %1 не прочитан: не хватает памяти для %2 байт.")
                                 .arg(fileerrors::displayName(path))
                                 .arg(bytes));
        }
        ::madvise(memory, length, MADV_HUGEPAGE);
    }
    return std::shared_ptr<char>(static_cast<char*>(memory),
                                 [taken](char* p) { releaseRecordMemory(p, taken); });
}

// Records are read and checked this many bytes at a time.
constexpr qint64 ReadPiece = qint64(8) << 20;
// Mapped records are checked by several threads when there are at least
// this many for each.
constexpr qint64 SmallestPiece = 8192;

bool validFlag(char flag)
{
    return flag == dbf::LiveFlag || flag == dbf::DeletedFlag;
}

// What a check of consecutive records found: the live ones, those whose memo
// pointers are not blank, and where the check stopped (the end, or the first
// record that does not start as a record does).
struct CheckedRecords
{
    std::vector<std::uint32_t> live;
    std::vector<std::uint32_t> pointing;
    qint64 end = 0;
    bool stray = false; // stopped at a record that starts otherwise
};

// Checks records [first, last), record first at bytes. A record's memo
// pointer ends next to the next record's flag, so each record comes from
// memory once.
void checkRecords(const char* bytes, qint64 first, qint64 last, const DbfHeader& header,
                  const std::vector<const DbfField*>& memoFields, const QByteArray& blanks,
                  CheckedRecords& into)
{
    for (qint64 r = first; r < last; ++r, bytes += header.recordLength) {
        const char flag = *bytes;
        if (!validFlag(flag)) {
            into.end = r;
            into.stray = true;
            return;
        }
        if (flag == dbf::DeletedFlag)
            continue;
        into.live.push_back(std::uint32_t(r));
        for (const DbfField* field : memoFields) {
            if (!TableData::sameBytes(bytes + field->offset, blanks.constData(),
                                      size_t(field->length))) {
                into.pointing.push_back(std::uint32_t(r));
                break;
            }
        }
    }
    into.end = last;
}

} // namespace

template <typename Check> bool TableData::sound(Check check)
{
    try {
        check();
        return true;
    } catch (const StoreError& error) {
        if (error.kind() != StoreError::Kind::Damaged || mode_ == ReadMode::Whole)
            throw;
        keepDamage(error);
        return false;
    }
}

void TableData::keepDamage(const StoreError& error)
{
    if (!damage_)
        damage_ = std::make_shared<const StoreError>(error);
}

std::vector<std::uint32_t> TableData::readRecords(const FileSystem& files,
                                                  const std::shared_ptr<const void>& heldLock)
{
    const DbfHeader& header = header_;
    const qint64 capacity = (size_ - header.headerLength) / header.recordLength;
    qint64 stated = header.storedCount;
    if (stated > capacity) {
        sound([&] { header.reconcileCount({}, size_, path_); });
        stated = capacity;
    }
    // Whole records past the stated count are kept while they start as
    // records do (a writer stopped before it counted them); a record within
    // the count that starts otherwise is damage, and nothing after it is read.
    // Under a lock held while the version lives, the records are the mapped
    // file's own pages; otherwise they are read into memory of the version's.
    qint64 mappedLength = 0;
    std::shared_ptr<const char> mapped = heldLock ? files.map(path_, mappedLength) : nullptr;
    if (mappedLength < header.headerLength + capacity * header.recordLength)
        mapped.reset();
    std::shared_ptr<char> memory =
        mapped ? nullptr : recordMemory(capacity * header.recordLength, path_);
    const char* base = mapped ? mapped.get() + header.headerLength : memory.get();
    std::vector<const DbfField*> memoFields;
    int widest = 0;
    for (const DbfField& field : header.fields) {
        if (field.type == dbf::TypeMemo) {
            memoFields.push_back(&field);
            widest = std::max(widest, int(field.length));
        }
    }
    const QByteArray blanks(widest, ' ');
    CheckedRecords checked;
    if (mapped) {
        // The pages are the page cache's: pieces of them are checked at once,
        // each by a thread of its own, and joined in their order up to the
        // first record that is not one.
        const size_t pieceCount = pieces::countFor(size_t(capacity), SmallestPiece);
        std::vector<CheckedRecords> found(pieceCount);
        pieces::run(size_t(capacity), pieceCount, [&](size_t piece, size_t first, size_t last) {
            // The first piece's list is the one the others join.
            found[piece].live.reserve(piece == 0 ? size_t(capacity) : last - first);
            checkRecords(base + qint64(first) * header.recordLength, qint64(first), qint64(last),
                         header, memoFields, blanks, found[piece]);
        });
        checked = std::move(found.front());
        for (size_t piece = 1; !checked.stray && piece < pieceCount; ++piece) {
            const CheckedRecords& some = found[piece];
            checked.live.insert(checked.live.end(), some.live.begin(), some.live.end());
            checked.pointing.insert(checked.pointing.end(), some.pointing.begin(),
                                    some.pointing.end());
            checked.end = some.end;
            checked.stray = some.stray;
        }
    } else {
        checked.live.reserve(size_t(capacity));
        const qint64 pieceRecords = qMax<qint64>(1, ReadPiece / header.recordLength);
        for (qint64 count = 0; count < capacity;) {
            const qint64 records = qMin(pieceRecords, capacity - count);
            const qint64 length = records * header.recordLength;
            const qint64 got = files.readInto(path_, header.recordOffset(count),
                                              memory.get() + count * header.recordLength, length);
            const qint64 whole = got == length ? records : got / header.recordLength;
            checkRecords(base + count * header.recordLength, count, count + whole, header,
                         memoFields, blanks, checked);
            if (got != length) {
                sound([&] {
                    damagedFile(path_, atOffset(header.recordOffset(count) + got),
                                QStringLiteral("файл стал короче, пока его читали"));
                });
            }
            if (checked.end < count + records)
                break;
            count += records;
        }
    }
    const qint64 count = checked.end;
    if (checked.stray && count < stated) {
        const char flag = base[count * header.recordLength];
        sound([&] {
            damagedFile(path_, atRecord(count + 1),
                        QStringLiteral("запись начинается байтом 0x%1, а не пробелом "
                                       "(запись есть) или «*» (запись удалена)")
                            .arg(uchar(flag), 2, 16, QLatin1Char('0')));
        });
    }
    auto live = std::make_shared<std::vector<std::uint32_t>>(std::move(checked.live));
    std::vector<std::uint32_t> pointing = std::move(checked.pointing);
    count_ = count;
    codec_ =
        &codecForTable(header.languageDriver, QByteArrayView(base, count * header.recordLength));

    const qint64 blocks = (count_ + BlockRecords - 1) / BlockRecords;
    std::shared_ptr<const char> all;
    if (mapped) {
        const auto holder =
            std::make_shared<std::pair<std::shared_ptr<const char>, std::shared_ptr<const void>>>(
                mapped, heldLock);
        all = std::shared_ptr<const char>(holder, base);
    } else {
        all = std::move(memory);
    }
    blocks_.resize(size_t(blocks));
    for (qint64 b = 0; b < blocks; ++b)
        blocks_[size_t(b)] =
            std::shared_ptr<const char>(all, all.get() + b * BlockRecords * header.recordLength);

    live_ = std::move(live);
    return pointing;
}

std::shared_ptr<const TableData> TableData::load(const FileSystem& files, const QString& path,
                                                 ReadMode mode,
                                                 const std::shared_ptr<const void>& heldLock)
{
    auto data = std::make_shared<TableData>();
    data->path_ = path;
    data->mode_ = mode;
    if (files.isDirectory(path))
        fileerrors::isFolder(path);
    if (!files.exists(path))
        fileerrors::notFound(path);
    const qint64 size = files.size(path);
    const int headerLength =
        DbfHeader::lengthFrom(files.read(path, 0, dbf::HeaderSize), path, size);
    data->readHeader(size, files.read(path, 0, headerLength));
    const std::vector<std::uint32_t> pointing = data->readRecords(files, heldLock);
    data->findMemo(files, heldLock);
    data->checkMemoPointers(pointing);
    return data;
}

std::shared_ptr<const TableData>
TableData::refreshed(const FileSystem& files, const std::vector<std::uint32_t>& changed) const
{
    if (!files.exists(path_))
        fileerrors::notFound(path_);
    const qint64 size = files.size(path_);
    if (size < size_)
        return load(files, path_, mode_);
    auto next = std::make_shared<TableData>(*this);
    next->readHeader(size, files.read(path_, 0, header_.headerLength));
    const DbfHeader& header = next->header_;
    bool sameLayout = header.headerLength == header_.headerLength &&
                      header.recordLength == header_.recordLength &&
                      header.languageDriver == header_.languageDriver &&
                      header.fields.size() == header_.fields.size() &&
                      TextCodec::forLanguageDriver(header.languageDriver) != nullptr;
    for (size_t f = 0; sameLayout && f < header.fields.size(); ++f) {
        const DbfField& a = header.fields[f];
        const DbfField& b = header_.fields[f];
        sameLayout =
            a.name == b.name && a.type == b.type && a.length == b.length && a.offset == b.offset;
    }
    const bool pastCount = size - header.recordOffset(header.storedCount) >= header.recordLength;
    if (!sameLayout || pastCount)
        return load(files, path_, mode_);
    next->count_ = header.reconcileCount({}, size, path_);
    if (next->count_ < count_ || next->count_ > qint64(std::numeric_limits<std::uint32_t>::max()))
        return load(files, path_, mode_);

    // Read back every block a write touched and every block from the old end on.
    std::vector<std::uint32_t> touched(changed);
    std::sort(touched.begin(), touched.end());
    touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
    while (!touched.empty() && touched.back() >= next->count_)
        touched.pop_back();
    const qint64 blocks = (next->count_ + BlockRecords - 1) / BlockRecords;
    next->blocks_.resize(size_t(blocks));
    std::vector<bool> reread(size_t(blocks), false);
    for (std::uint32_t r : touched)
        reread[size_t(r >> BlockShift)] = true;
    for (qint64 b = count_ / BlockRecords; b < blocks; ++b)
        reread[size_t(b)] = true;
    for (qint64 b = 0; b < blocks; ++b) {
        if (reread[size_t(b)])
            next->readBlock(files, b);
    }

    // The live records: the old ones less those now deleted, with the
    // rewritten ones that live and the appended ones.
    std::vector<std::uint32_t> checked;
    if (!touched.empty() || next->count_ != count_) {
        auto live = std::make_shared<std::vector<std::uint32_t>>();
        live->reserve(live_->size() + size_t(next->count_ - count_));
        auto change = touched.cbegin();
        for (std::uint32_t r : *live_) {
            for (; change != touched.cend() && *change < r; ++change) {
                if (*next->record(*change) != dbf::DeletedFlag) {
                    live->push_back(*change);
                    checked.push_back(*change);
                }
            }
            if (change != touched.cend() && *change == r) {
                ++change;
                if (*next->record(r) == dbf::DeletedFlag)
                    continue;
                checked.push_back(r);
            }
            live->push_back(r);
        }
        for (; change != touched.cend() && qint64(*change) < count_; ++change) {
            if (*next->record(*change) != dbf::DeletedFlag) {
                live->push_back(*change);
                checked.push_back(*change);
            }
        }
        for (qint64 r = count_; r < next->count_; ++r) {
            // Only another writer leaves such a record; the whole read says what it is.
            if (!validFlag(*next->record(r)))
                return load(files, path_, mode_);
            if (*next->record(r) != dbf::DeletedFlag) {
                live->push_back(std::uint32_t(r));
                checked.push_back(std::uint32_t(r));
            }
        }
        next->live_ = std::move(live);
    }

    if (hasMemoFields_) {
        if (MemoFile::find(files, path_) != memoPath_)
            return load(files, path_, mode_);
        if (!memoPath_.isEmpty()) {
            const qint64 memoSize = files.size(memoPath_);
            if (memoSize < memoLength_)
                return load(files, path_, mode_);
            if (memoSize > memoLength_) {
                const QByteArray tail = files.read(memoPath_, memoLength_, memoSize - memoLength_);
                if (tail.size() != memoSize - memoLength_)
                    return load(files, path_, mode_);
                // Appended in place when no later version has grown this store
                // and it has room; otherwise copied into a new store, so the
                // bytes this version and older ones see stay valid as they are.
                if (memo_->bytes.size() != memoLength_ ||
                    memo_->bytes.capacity() - memo_->bytes.size() < tail.size()) {
                    auto store = std::make_shared<MemoStore>();
                    store->bytes.reserve(memoSize + memoSize / 4 + 65536);
                    store->bytes.append(memo_->bytes.constData(), memoLength_);
                    next->memo_ = std::move(store);
                }
                next->memo_->bytes.append(tail);
                next->memoLength_ = memoSize;
            }
        }
        next->checkMemoPointers(checked);
    }
    return next;
}

void TableData::findMemo(const FileSystem& files, const std::shared_ptr<const void>& heldLock)
{
    memoBlockSize_ = dbf::MemoBlockSize;
    if (!hasMemoFields_)
        return;
    memoPath_ = MemoFile::find(files, path_);
    // Without its memo file a table still lists; its comments read as empty.
    if (memoPath_.isEmpty())
        return;
    memo_ = std::make_shared<MemoStore>();
    qint64 mappedLength = 0;
    std::shared_ptr<const char> mapped = heldLock ? files.map(memoPath_, mappedLength) : nullptr;
    if (mapped) {
        memo_->bytes = QByteArray::fromRawData(mapped.get(), mappedLength);
        memo_->mapping =
            std::make_shared<std::pair<std::shared_ptr<const char>, std::shared_ptr<const void>>>(
                std::move(mapped), heldLock);
    } else {
        memo_->bytes = files.read(memoPath_, 0, -1);
    }
    memoLength_ = memo_->bytes.size();
    // A memo file too short for its own header has no sound entry: read for
    // what is sound, every pointer into it then fails as pointing past its end.
    if (!sound([&] { memoBlockSize_ = MemoFile::blockSize(memo_->bytes, memoPath_); })) {
        memoLength_ = 0;
        return;
    }
    checkMemoName();
}

void TableData::checkMemoName()
{
    if (header_.version != dbf::VersionDbase4Memo)
        return;
    const QString other = MemoFile::otherTableNamed(memo_->bytes, path_);
    if (other.isEmpty() || memoHoldsOnlyThisTable())
        return;
    // Its entries may read as comments, but they are another table's: read,
    // never written, in either mode.
    try {
        damagedFile(memoPath_, atOffset(dbf::MemoNameOffset),
                    QStringLiteral("это файл комментариев таблицы «%1», а не таблицы %2: "
                                   "комментарии в нём не изменяются")
                        .arg(other, fileerrors::displayName(path_)));
    } catch (const StoreError& error) {
        keepDamage(error);
    }
}

// A catalogue renamed outside Korvel, or saved under another name by an older
// one, keeps the old name in its memo file's header; the file is still its
// own when every record's pointer lands on a sound entry, no two of them on
// the same blocks, and nothing follows the last of those entries. Another
// table's file copied in its place holds that table's entries past them.
bool TableData::memoHoldsOnlyThisTable() const
{
    struct Extent
    {
        qint64 start;
        qint64 end;
    };
    std::vector<Extent> extents;
    try {
        for (qint64 r = 0; r < count_; ++r) {
            for (size_t f = 0; f < header_.fields.size(); ++f) {
                if (header_.fields[f].type != dbf::TypeMemo)
                    continue;
                const auto block = memoBlock(r, int(f));
                if (!block)
                    return false;
                if (*block == 0)
                    continue;
                const MemoSpan span = locateMemo(*block, r);
                extents.push_back(
                    {qint64(*block) * memoBlockSize_, qint64(span.offset) + span.length});
            }
        }
        const std::uint32_t nextFree =
            MemoFile::nextFree(memo_->bytes, memoLength_, memoBlockSize_, memoPath_);
        std::sort(extents.begin(), extents.end(),
                  [](const Extent& x, const Extent& y) { return x.start < y.start; });
        qint64 end = 0;
        for (const Extent& extent : extents) {
            if (extent.start < end)
                return false;
            end = extent.end;
        }
        // An entry's text ends with a mark in the block it ends in.
        const qint64 lastBlock = end == 0 ? 1 : (end + memoBlockSize_) / memoBlockSize_;
        return nextFree <= lastBlock;
    } catch (const StoreError&) {
        return false;
    }
}

std::optional<std::uint32_t> TableData::memoBlock(qint64 record, int field) const
{
    const QByteArrayView digits = trimmed(record, field).trimmed();
    if (digits.isEmpty())
        return 0;
    bool ok = false;
    const qulonglong block = digits.toULongLong(&ok);
    if (!ok || block > 0xFFFFFFFFu)
        return std::nullopt;
    return std::uint32_t(block);
}

MemoSpan TableData::locateMemo(std::uint32_t block, qint64 record) const
{
    const QByteArray memo = QByteArray::fromRawData(memo_->bytes.constData(), memoLength_);
    return MemoFile::locate(memo, memoBlockSize_, block,
                            {memoPath_, path_, record, header_.version == dbf::VersionDbase4Memo});
}

void TableData::checkMemoPointers(const std::vector<std::uint32_t>& records)
{
    if (!hasMemoFields_)
        return;
    auto unsound = std::make_shared<QSet<std::uint32_t>>();
    if (unsoundMemos_)
        *unsound = *unsoundMemos_;
    const qsizetype before = unsound->size();
    std::vector<size_t> memoFields;
    int widest = 0;
    for (size_t f = 0; f < header_.fields.size(); ++f) {
        if (header_.fields[f].type == dbf::TypeMemo) {
            memoFields.push_back(f);
            widest = std::max(widest, int(header_.fields[f].length));
        }
    }
    // Most records have no comment: their pointer is blank, told at a glance.
    // The pointers are checked in pieces on several threads; what each piece
    // finds wrong is then taken in record order, as one pass would meet it.
    const QByteArray blanks(widest, ' ');
    struct Wrong
    {
        std::uint32_t record;
        StoreError error;
    };
    const size_t pieceCount = pieces::countFor(records.size(), size_t(SmallestPiece));
    std::vector<std::vector<Wrong>> wrong(pieceCount);
    std::vector<char> memoMissing(pieceCount, 0);
    pieces::run(records.size(), pieceCount, [&](size_t piece, size_t first, size_t last) {
        for (size_t i = first; i < last; ++i) {
            const std::uint32_t r = records[i];
            for (const size_t f : memoFields) {
                const DbfField& field = header_.fields[f];
                if (sameBytes(record(r) + field.offset, blanks.constData(), size_t(field.length)))
                    continue;
                try {
                    const auto block = memoBlock(r, int(f));
                    if (!block) {
                        const QByteArrayView digits = trimmed(r, int(f)).trimmed();
                        damagedFile(path_, atRecord(r + 1),
                                    QStringLiteral("поле %1 хранит «%2» вместо номера блока "
                                                   "комментария")
                                        .arg(field.name,
                                             QString::fromLatin1(digits.data(), digits.size())));
                    }
                    if (*block != 0 && memoPath_.isEmpty())
                        memoMissing[piece] = 1;
                    if (*block != 0 && !memoPath_.isEmpty())
                        locateMemo(*block, r);
                } catch (const StoreError& error) {
                    wrong[piece].push_back({r, error});
                }
            }
        }
    });
    if (std::find(memoMissing.begin(), memoMissing.end(), 1) != memoMissing.end())
        missingMemo_ = MemoFile::pathFor(path_);
    for (const std::vector<Wrong>& found : wrong) {
        for (const Wrong& w : found) {
            if (!sound([&] { throw w.error; }))
                unsound->insert(w.record);
        }
    }
    if (unsound->size() != before)
        unsoundMemos_ = std::move(unsound);
}

QByteArrayView TableData::memoBytes(qint64 record, int field) const
{
    if (unsoundMemos_ && unsoundMemos_->contains(std::uint32_t(record)))
        return {};
    const auto block = memoBlock(record, field);
    if (!block || *block == 0 || !memo_)
        return {};
    // Every pointer of the version was checked when it was read.
    const MemoSpan span = locateMemo(*block, record);
    return QByteArrayView(memo_->bytes.constData() + span.offset, span.length);
}

void TableData::checkWritable() const
{
    if (damage_)
        throw *damage_;
    if (!hasMemoFields_ || memoPath_.isEmpty() || memoBlocksChecked_)
        return;
    struct Extent
    {
        qint64 start;
        qint64 end;
        qint64 record;
    };
    std::vector<Extent> extents;
    for (std::uint32_t r : *live_) {
        for (size_t f = 0; f < header_.fields.size(); ++f) {
            if (header_.fields[f].type != dbf::TypeMemo)
                continue;
            const auto block = memoBlock(r, int(f));
            if (!block || *block == 0)
                continue; // no memo
            const MemoSpan span = locateMemo(*block, r);
            const qint64 start = qint64(span.offset) / memoBlockSize_ * memoBlockSize_;
            extents.push_back({start, qMax(qint64(span.offset) + span.length, start + 1), r});
        }
    }
    std::sort(extents.begin(), extents.end(),
              [](const Extent& a, const Extent& b) { return a.start < b.start; });
    for (size_t i = 1; i < extents.size(); ++i) {
        if (extents[i].start < extents[i - 1].end) {
            damagedFile(memoPath_, atOffset(extents[i].start),
                        QStringLiteral("записи %1 и %2 таблицы %3 ссылаются на одни и те же "
                                       "блоки; возможно, это файл комментариев другой таблицы")
                            .arg(qMin(extents[i].record, extents[i - 1].record) + 1)
                            .arg(qMax(extents[i].record, extents[i - 1].record) + 1)
                            .arg(fileerrors::displayName(path_)));
        }
    }
    memoBlocksChecked_ = true;
}

QString TableData::text(qint64 record, int field) const
{
    const DbfField& f = header_.fields[size_t(field)];
    switch (f.type) {
    case dbf::TypeMemo: {
        const QByteArrayView bytes = memoBytes(record, field);
        return MemoFile::fromStored(codec_->decode(bytes.data(), bytes.size()));
    }
    case dbf::TypeDate: {
        const auto date = parseStoredDate(trimmed(record, field));
        return date ? ShortDate::toText(*date) : QString();
    }
    case dbf::TypeChar: {
        const QByteArrayView bytes = trimmed(record, field);
        return codec_->decode(bytes.data(), bytes.size());
    }
    default: {
        const QByteArrayView bytes = trimmed(record, field).trimmed();
        return codec_->decode(bytes.data(), bytes.size());
    }
    }
}

std::optional<qint64> TableData::day(qint64 record, int field) const
{
    const auto date = parseStoredDate(trimmed(record, field));
    if (!date)
        return std::nullopt;
    return date->toJulianDay();
}

SqlValue TableData::value(qint64 record, int field) const
{
    if (header_.fields[size_t(field)].type == dbf::TypeDate) {
        const auto date = parseStoredDate(trimmed(record, field));
        return date ? SqlValue::ofDate(*date) : SqlValue::null();
    }
    return SqlValue::ofText(text(record, field));
}

} // namespace korvel
