// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/engine/DbfHeader.h"
#include "store/engine/MemoFile.h"
#include "store/engine/SqlValue.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QSet>
#include <QString>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace korvel {

class FileSystem;
class StoreError;
class TextCodec;

// A table file (and its memo file) read and checked: one version of it that
// an open query works from and that never changes. Text is kept as the
// file's bytes and decoded when asked for, so a version costs about the size
// of the files, and the versions that follow one another after Korvel's own
// writes share every block of records that the writes left alone.
class TableData
{
public:
    // How a read meets damage. Whole: any damage refuses the read. SoundPart:
    // the read keeps what is sound (the whole records before the first
    // damaged one, the comments whose pointers land on entries) and the first
    // damage found; every write to such a version is refused with it.
    enum class ReadMode { Whole, SoundPart };

    // Reads the files. Throws StoreError when the file is missing or foreign,
    // and when it is damaged and mode is Whole. The records are read a piece
    // at a time and checked as they come, so a file that only claims to be
    // large costs no more memory than its sound records.
    // Given a lock that keeps the files from changing for as long as the
    // version lives (held by the version from then on), the files are mapped
    // instead where the file system can: nothing is copied, no memory is
    // cleared for them.
    static std::shared_ptr<const TableData>
    load(const FileSystem& files, const QString& path, ReadMode mode = ReadMode::Whole,
         const std::shared_ptr<const void>& heldLock = nullptr);
    // The version after this process changed the files under its exclusive
    // lock: records `changed` rewritten in place, records appended, memo
    // entries appended. Reads back only the blocks of records those touch and
    // the memo file's new tail; anything else (another layout, a shorter
    // file) reads the files whole again.
    std::shared_ptr<const TableData> refreshed(const FileSystem& files,
                                               const std::vector<std::uint32_t>& changed) const;

    const QString& path() const { return path_; }
    const QString& memoPath() const { return memoPath_; } // "" when there is none
    // The memo file this table needs but lacks (its pointers are set, no file
    // is beside it); "" when nothing is missing.
    const QString& missingMemo() const { return missingMemo_; }
    // The first damage found when the files were read, null when none: in
    // SoundPart mode anything; in either mode a memo file that names another
    // table in its header and holds entries no record of this one points to,
    // which reads but is never written.
    const std::shared_ptr<const StoreError>& damage() const { return damage_; }
    // What every write checks first: no damage was found, and no two live
    // rows claim one memo block (the memo file belongs to another table or
    // was damaged). Throws StoreError (damaged).
    void checkWritable() const;
    const DbfHeader& header() const { return header_; }
    const TextCodec& codec() const { return *codec_; }
    qint64 recordCount() const { return count_; }
    const std::vector<std::uint32_t>& liveRecords() const { return *live_; }
    std::shared_ptr<const std::vector<std::uint32_t>> sharedLiveRecords() const { return live_; }

    // Records are kept in blocks of this many, each read by one call. A write
    // reads back each block it touched, so a block is kept small (some 64 KiB
    // of a catalogue's records): a change of a few scattered rows then costs
    // little more than the rows.
    static constexpr int BlockShift = 7;
    static constexpr qint64 BlockRecords = qint64(1) << BlockShift;

    const char* record(qint64 record) const
    {
        return blocks_[size_t(record >> BlockShift)].get() +
               (record & (BlockRecords - 1)) * header_.recordLength;
    }
    // A field's bytes without the blanks (and NULs) that pad it.
    QByteArrayView trimmed(qint64 record, int field) const
    {
        const DbfField& f = header_.fields[size_t(field)];
        const char* start = this->record(record) + f.offset;
        return QByteArrayView(start, trimmedLength(start, f.length));
    }
    // A field as text: C decoded, D as short-date text ("" for none), M the memo text.
    QString text(qint64 record, int field) const;
    // A memo field's stored bytes (empty for none), found when asked for.
    QByteArrayView memoBytes(qint64 record, int field) const;
    // A D field as a day number; nullopt for an empty or unreadable date.
    std::optional<qint64> day(qint64 record, int field) const;
    // A field as a value to copy into another table.
    SqlValue value(qint64 record, int field) const;

    // The length of bytes once the blanks and NULs at their end are dropped;
    // eight bytes are looked at a time.
    static qsizetype trimmedLength(const char* bytes, qsizetype length);
    // Whether two runs of a field's few bytes are the same, compared here
    // eight at a time: the C library's vector compare costs several times
    // more for runs this short, once per record of a long pass.
    static bool sameBytes(const char* a, const char* b, size_t length)
    {
        size_t i = 0;
        for (; i + 8 <= length; i += 8) {
            quint64 x;
            quint64 y;
            std::memcpy(&x, a + i, 8);
            std::memcpy(&y, b + i, 8);
            if (x != y)
                return false;
        }
        for (; i < length; ++i) {
            if (a[i] != b[i])
                return false;
        }
        return true;
    }

private:
    struct MemoStore;

    void readHeader(qint64 size, const QByteArray& headerBytes);
    // Reads and checks the records; returns the live ones whose memo pointers
    // are not blank, for checkMemoPointers.
    std::vector<std::uint32_t> readRecords(const FileSystem& files,
                                           const std::shared_ptr<const void>& heldLock);
    void readBlock(const FileSystem& files, qint64 block);
    void findMemo(const FileSystem& files, const std::shared_ptr<const void>& heldLock);
    void checkMemoName();
    bool memoHoldsOnlyThisTable() const;
    void checkMemoPointers(const std::vector<std::uint32_t>& records);
    std::optional<std::uint32_t> memoBlock(qint64 record, int field) const;
    MemoSpan locateMemo(std::uint32_t block, qint64 record) const;
    // Runs a check that throws damage. Whole mode lets the error go on; in
    // SoundPart mode it is kept (the first one) and false is returned.
    template <typename Check> bool sound(Check check);
    void keepDamage(const StoreError& error);

    QString path_;
    ReadMode mode_ = ReadMode::Whole;
    std::shared_ptr<const StoreError> damage_;
    // SoundPart: records whose memo pointer does not lead to a sound entry;
    // their comments read as empty.
    std::shared_ptr<const QSet<std::uint32_t>> unsoundMemos_;
    QString memoPath_;
    QString missingMemo_;
    // Set once this version's memo blocks were found owned once. A version
    // that follows from Korvel's own writes inherits it: those writes only
    // append new blocks past every old one.
    mutable bool memoBlocksChecked_ = false;
    DbfHeader header_;
    const TextCodec* codec_ = nullptr;
    qint64 size_ = 0;
    qint64 count_ = 0;
    // Each block's first record, in memory some blocks may share.
    std::vector<std::shared_ptr<const char>> blocks_;
    std::shared_ptr<const std::vector<std::uint32_t>> live_;
    bool hasMemoFields_ = false;
    // The memo file's bytes: this version sees its first memoLength_ of them;
    // later versions may see more of the same store.
    std::shared_ptr<MemoStore> memo_;
    qint64 memoLength_ = 0;
    int memoBlockSize_ = 0;
};

// Parses a D field's YYYYMMDD; nullopt for blanks, zeros and anything not a date.
std::optional<QDate> parseStoredDate(QByteArrayView bytes);
// Picks the code page of a table from its language driver byte, or from its
// bytes when the byte names none.
const TextCodec& codecForTable(std::uint8_t languageDriver, QByteArrayView records);

} // namespace korvel
