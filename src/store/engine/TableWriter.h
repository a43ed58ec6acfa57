// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/engine/DbfHeader.h"
#include "store/engine/DbfLayout.h"
#include "store/engine/Journal.h"
#include "store/engine/SqlValue.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <memory>
#include <utility>
#include <vector>

namespace korvel {

class FileSystem;
class TableData;
class TextCodec;

// Changes a table file and its memo file in the order that never loses data:
// memo entries before the memo header that counts them, records before the
// table header that counts them, memo text before the pointer to it, each
// step synced before the next. Bytes rewritten in place that a power cut
// could leave half old and half new go through the table's journal first.
// Every value is encoded and checked before the first byte is written.
// today is the date the header records as the last change.
class TableWriter
{
public:
    // A record being built: its bytes and the memo texts still to be placed.
    struct Row
    {
        QByteArray record;
        std::vector<std::pair<int, QByteArray>> memos; // field index, encoded text
    };

    // For appending: reads and checks the header only (the whole table, once,
    // when its memo file must be checked or the records tell the code page).
    TableWriter(FileSystem& files, const QString& path, QDate today);
    // For changing a table already read whole, as its files hold it now.
    TableWriter(FileSystem& files, const TableData& table, QDate today);

    const DbfHeader& header() const { return header_; }
    const QString& path() const { return path_; }

    Row blankRow() const;
    Row rowFrom(const char* record) const;
    // Puts a value into a field; throws StoreError when the text is too long,
    // holds a character the table's code page lacks, or is not a date.
    void set(Row& row, int field, const SqlValue& value) const;

    void append(std::vector<Row>& rows);
    // Rewrites records in place (only their changed bytes), given the table
    // as read whole.
    void rewrite(std::vector<std::pair<qint64, Row>>& rows);
    // Marks records deleted ('*'), given the table as read whole.
    void markDeleted(const TableData& table, const std::vector<std::uint32_t>& records);
    // Clears the deleted mark of records (dBase's recall), given the table as read whole.
    void markRecalled(const TableData& table, const std::vector<std::uint32_t>& records);

    // Writes a new table (memo file first when it has a memo column); today is
    // the date its header records as the last change.
    static void create(FileSystem& files, const QString& path, const std::vector<DbfField>& fields,
                       std::uint8_t languageDriver, QDate today);

private:
    struct Change
    {
        qint64 offset;
        QByteArray bytes;
    };

    void adopt(const TableData& table);
    // Writes changes of the table's bytes in place so that a cut leaves all or
    // none of them: through the journal, holding undo, unless it is one write
    // within one sector.
    void writeInPlace(const std::vector<Change>& writes, const std::vector<Journal::Range>& undo);
    QByteArray encodeText(const QString& text, int field) const;
    void placeMemos(std::vector<Row*>& rows);
    void writeHeaderCount(qint64 count);
    void writeDeletionFlags(const TableData& table, const std::vector<std::uint32_t>& records,
                            char flag);

    FileSystem& files_;
    std::shared_ptr<const TableData> loaded_; // when the writer read the table itself
    const TableData* table_ = nullptr;        // the table as read whole, when it was
    QDate today_;
    QString path_;
    QString memoPath_;
    DbfHeader header_;
    const TextCodec* codec_ = nullptr;
    qint64 count_ = 0;
    QString missingMemo_; // the memo file the table's pointers need, when it is missing
};

} // namespace korvel
