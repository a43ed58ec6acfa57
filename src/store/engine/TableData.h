#pragma once

#include "store/engine/DbfHeader.h"
#include "store/engine/MemoFile.h"
#include "store/engine/SqlValue.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace korvel {

class FileSystem;
class TextCodec;

// A table file (and its memo file) read whole and checked: the private copy an
// open query works from. Text is kept as the file's bytes and decoded when
// asked for, so a snapshot costs about the size of the file.
class TableData
{
public:
    // Throws StoreError when the file is missing, foreign or damaged.
    static std::shared_ptr<const TableData> load(const FileSystem& files, const QString& path);

    const QString& path() const { return path_; }
    const QString& memoPath() const { return memoPath_; } // "" when there is none
    // The memo file this table needs but lacks (its pointers are set, no file
    // is beside it); "" when nothing is missing.
    const QString& missingMemo() const { return missingMemo_; }
    // A write refuses a memo file in which two live rows claim one block: it
    // belongs to another table or was damaged. Throws StoreError (damaged).
    void checkMemoBlocksOwnedOnce() const;
    const DbfHeader& header() const { return header_; }
    const TextCodec& codec() const { return *codec_; }
    qint64 recordCount() const { return count_; }
    const std::vector<std::uint32_t>& liveRecords() const { return live_; }

    const char* record(qint64 record) const
    {
        return file_.constData() + header_.recordOffset(record);
    }
    // A field's bytes without the blanks (and NULs) that pad it.
    QByteArrayView trimmed(qint64 record, int field) const;
    // A field as text: C decoded, D as short-date text ("" for none), M the memo text.
    QString text(qint64 record, int field) const;
    // A D field as a day number; nullopt for an empty or unreadable date.
    std::optional<qint64> day(qint64 record, int field) const;
    // A field as a value to copy into another table.
    SqlValue value(qint64 record, int field) const;

private:
    QString memoText(qint64 record, int field) const;
    void loadMemo(const FileSystem& files);

    QString path_;
    QString memoPath_;
    QString missingMemo_;
    int memoBlockSize_ = 0;
    DbfHeader header_;
    const TextCodec* codec_ = nullptr;
    QByteArray file_;
    QByteArray memo_;
    qint64 count_ = 0;
    std::vector<std::uint32_t> live_;
    std::vector<int> memoSlot_; // per field: its place among the memo fields, or -1
    int memoFields_ = 0;
    std::vector<MemoSpan> spans_; // count_ x memoFields_, zero length for none
};

// Parses a D field's YYYYMMDD; nullopt for blanks, zeros and anything not a date.
std::optional<QDate> parseStoredDate(QByteArrayView bytes);
// Picks the code page of a table from its language driver byte, or from its
// bytes when the byte names none.
const TextCodec& codecForTable(std::uint8_t languageDriver, QByteArrayView records);

} // namespace korvel
