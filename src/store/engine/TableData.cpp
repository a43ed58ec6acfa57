// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/engine/TableData.h"

#include "store/engine/DamagedFile.h"
#include "store/engine/DbfLayout.h"
#include "store/engine/FileSystem.h"
#include "store/engine/ShortDate.h"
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
    static SpareMemory* kept = new SpareMemory; // outlives every version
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

// Memory for the records of a table read whole. Large tables get memory the
// kernel may back with huge pages: a page fault per 2 MiB instead of per
// 4 KiB is much of the cost of reading a large table into fresh memory; a
// released version's memory of about the same size is taken first.
std::shared_ptr<char> recordMemory(qint64 bytes)
{
    constexpr qint64 Huge = qint64(2) << 20;
    if (bytes >= Huge) {
        const size_t length = size_t((bytes + Huge - 1) / Huge * Huge);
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
            memory =
                ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (memory != MAP_FAILED)
                ::madvise(memory, length, MADV_HUGEPAGE);
        }
        if (memory != MAP_FAILED) {
            return std::shared_ptr<char>(static_cast<char*>(memory),
                                         [taken](char* p) { releaseRecordMemory(p, taken); });
        }
    }
    return std::shared_ptr<char>(new char[size_t(qMax<qint64>(bytes, 1))],
                                 std::default_delete<char[]>());
}

} // namespace

std::shared_ptr<const TableData> TableData::load(const FileSystem& files, const QString& path,
                                                 const std::shared_ptr<const void>& heldLock)
{
    auto data = std::make_shared<TableData>();
    data->path_ = path;
    if (files.isDirectory(path))
        fileerrors::isFolder(path);
    if (!files.exists(path))
        fileerrors::notFound(path);
    const qint64 size = files.size(path);
    const int headerLength =
        DbfHeader::lengthFrom(files.read(path, 0, dbf::HeaderSize), path, size);
    data->readHeader(size, files.read(path, 0, headerLength));
    const DbfHeader& header = data->header_;

    // The records themselves are needed first only when they must tell the
    // code page, or whole records past the stated count from junk there.
    const bool pastCount = size - header.recordOffset(header.storedCount) >= header.recordLength;
    const TextCodec* named = TextCodec::forLanguageDriver(header.languageDriver);
    QByteArray records;
    if (!named || pastCount)
        records = files.read(path, header.headerLength, -1);
    data->count_ = header.reconcileCount(records, size, path);
    data->codec_ = &codecForTable(header.languageDriver,
                                  QByteArrayView(records).first(qMin<qint64>(
                                      records.size(), data->count_ * header.recordLength)));

    // All records go into one piece of memory read by one call; the blocks
    // point into it.
    const qint64 blocks = (data->count_ + BlockRecords - 1) / BlockRecords;
    const qint64 length = data->count_ * header.recordLength;
    std::shared_ptr<const char> all;
    qint64 mappedLength = 0;
    const std::shared_ptr<const char> mapped =
        heldLock && records.isEmpty() ? files.map(path, mappedLength) : nullptr;
    if (mapped && mappedLength >= header.headerLength + length) {
        const auto holder =
            std::make_shared<std::pair<std::shared_ptr<const char>, std::shared_ptr<const void>>>(
                mapped, heldLock);
        all = std::shared_ptr<const char>(holder, mapped.get() + header.headerLength);
    } else if (records.isEmpty()) {
        std::shared_ptr<char> memory = recordMemory(length);
        const qint64 got = files.readInto(path, header.headerLength, memory.get(), length);
        if (got != length) {
            damagedFile(path, atOffset(header.headerLength + got),
                        QStringLiteral("файл стал короче, пока его читали"));
        }
        all = std::move(memory);
    } else {
        auto whole = std::make_shared<const QByteArray>(std::move(records));
        const char* start = whole->constData();
        all = std::shared_ptr<const char>(std::move(whole), start);
    }
    data->blocks_.resize(size_t(blocks));
    for (qint64 b = 0; b < blocks; ++b)
        data->blocks_[size_t(b)] =
            std::shared_ptr<const char>(all, all.get() + b * BlockRecords * header.recordLength);

    auto live = std::make_shared<std::vector<std::uint32_t>>();
    live->reserve(size_t(data->count_));
    for (qint64 r = 0; r < data->count_; ++r) {
        if (*data->record(r) != dbf::DeletedFlag)
            live->push_back(std::uint32_t(r));
    }
    data->live_ = std::move(live);
    data->findMemo(files, heldLock);
    data->checkMemoPointers(*data->live_);
    return data;
}

std::shared_ptr<const TableData>
TableData::refreshed(const FileSystem& files, const std::vector<std::uint32_t>& changed) const
{
    if (!files.exists(path_))
        fileerrors::notFound(path_);
    const qint64 size = files.size(path_);
    if (size < size_)
        return load(files, path_);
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
        return load(files, path_);
    next->count_ = header.reconcileCount({}, size, path_);
    if (next->count_ < count_ || next->count_ > qint64(std::numeric_limits<std::uint32_t>::max()))
        return load(files, path_);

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
            if (*next->record(r) != dbf::DeletedFlag) {
                live->push_back(std::uint32_t(r));
                checked.push_back(std::uint32_t(r));
            }
        }
        next->live_ = std::move(live);
    }

    if (hasMemoFields_) {
        if (MemoFile::find(files, path_) != memoPath_)
            return load(files, path_);
        if (!memoPath_.isEmpty()) {
            const qint64 memoSize = files.size(memoPath_);
            if (memoSize < memoLength_)
                return load(files, path_);
            if (memoSize > memoLength_) {
                const QByteArray tail = files.read(memoPath_, memoLength_, memoSize - memoLength_);
                if (tail.size() != memoSize - memoLength_)
                    return load(files, path_);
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
    memoBlockSize_ = MemoFile::blockSize(memo_->bytes, memoPath_);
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

void TableData::checkMemoPointers(const std::vector<std::uint32_t>& records)
{
    if (!hasMemoFields_)
        return;
    const QByteArray memo =
        memo_ ? QByteArray::fromRawData(memo_->bytes.constData(), memoLength_) : QByteArray();
    std::vector<int> memoFields;
    int widest = 0;
    for (size_t f = 0; f < header_.fields.size(); ++f) {
        if (header_.fields[f].type == dbf::TypeMemo) {
            memoFields.push_back(int(f));
            widest = std::max(widest, int(header_.fields[f].length));
        }
    }
    // Most records have no comment: their pointer is blank, told at a glance.
    const QByteArray blanks(widest, ' ');
    for (std::uint32_t r : records) {
        for (const int f : memoFields) {
            const DbfField& field = header_.fields[size_t(f)];
            if (std::memcmp(record(r) + field.offset, blanks.constData(), size_t(field.length)) ==
                0)
                continue;
            const auto block = memoBlock(r, int(f));
            if (!block) {
                const QByteArrayView digits = trimmed(r, int(f)).trimmed();
                damagedFile(path_, atRecord(r + 1),
                            QStringLiteral("поле %1 хранит «%2» вместо номера блока примечаний")
                                .arg(header_.fields[size_t(f)].name,
                                     QString::fromLatin1(digits.data(), digits.size())));
            }
            if (*block != 0 && memoPath_.isEmpty())
                missingMemo_ = MemoFile::pathFor(path_);
            if (*block == 0 || memoPath_.isEmpty())
                continue;
            MemoFile::locate(memo, memoBlockSize_, *block, memoPath_, r);
        }
    }
}

QByteArrayView TableData::memoBytes(qint64 record, int field) const
{
    const auto block = memoBlock(record, field);
    if (!block || *block == 0 || !memo_)
        return {};
    // Every pointer of the version was checked when it was read.
    const QByteArray memo = QByteArray::fromRawData(memo_->bytes.constData(), memoLength_);
    const MemoSpan span = MemoFile::locate(memo, memoBlockSize_, *block, memoPath_, record);
    return QByteArrayView(memo_->bytes.constData() + span.offset, span.length);
}

void TableData::checkMemoBlocksOwnedOnce() const
{
    if (!hasMemoFields_ || memoPath_.isEmpty() || memoBlocksChecked_)
        return;
    struct Extent
    {
        qint64 start;
        qint64 end;
        qint64 record;
    };
    const QByteArray memo = QByteArray::fromRawData(memo_->bytes.constData(), memoLength_);
    std::vector<Extent> extents;
    for (std::uint32_t r : *live_) {
        for (size_t f = 0; f < header_.fields.size(); ++f) {
            if (header_.fields[f].type != dbf::TypeMemo)
                continue;
            const auto block = memoBlock(r, int(f));
            if (!block || *block == 0)
                continue; // no memo
            const MemoSpan span = MemoFile::locate(memo, memoBlockSize_, *block, memoPath_, r);
            const qint64 start = qint64(span.offset) / memoBlockSize_ * memoBlockSize_;
            extents.push_back({start, qMax(qint64(span.offset) + span.length, start + 1), r});
        }
    }
    std::sort(extents.begin(), extents.end(),
              [](const Extent& a, const Extent& b) { return a.start < b.start; });
    for (size_t i = 1; i < extents.size(); ++i) {
        if (extents[i].start < extents[i - 1].end) {
            damagedFile(memoPath_, atOffset(extents[i].start),
                        QStringLiteral("записи %1 и %2 ссылаются на одни и те же блоки примечаний; "
                                       "возможно, это файл примечаний другой таблицы")
                            .arg(qMin(extents[i].record, extents[i - 1].record) + 1)
                            .arg(qMax(extents[i].record, extents[i - 1].record) + 1));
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
