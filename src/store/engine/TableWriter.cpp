// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/engine/TableWriter.h"

#include "store/engine/DbfLayout.h"
#include "store/engine/FileSystem.h"
#include "store/engine/Journal.h"
#include "store/engine/MemoFile.h"
#include "store/engine/ShortDate.h"
#include "store/engine/StoreError.h"
#include "store/engine/TableData.h"
#include "store/engine/TextCodec.h"

namespace korvel {

namespace {

// The unit a disk writes whole: a write within one sector reaches the disk
// all or nothing, a longer one may be cut at any boundary.
constexpr qint64 SectorSize = 512;

bool withinOneSector(qint64 offset, qint64 length)
{
    return length > 0 && offset / SectorSize == (offset + length - 1) / SectorSize;
}

} // namespace

TableWriter::TableWriter(FileSystem& files, const QString& path, QDate today)
    : files_(files), today_(today), path_(path)
{
    if (files.isDirectory(path))
        fileerrors::isFolder(path);
    if (!files.exists(path))
        fileerrors::notFound(path);
    const qint64 size = files.size(path);
    const int headerLength =
        DbfHeader::lengthFrom(files.read(path, 0, dbf::HeaderSize), path, size);
    header_ = DbfHeader::parse(files.read(path, 0, headerLength), path, size);
    // A write checks the memo file as strictly as a read does, and more; the
    // records tell the code page when the header names none, and tell whole
    // records past the stated count from junk there as the reader does. Any
    // of these reads the table whole, once; otherwise the header will do.
    const bool pastCount = size - header_.recordOffset(header_.storedCount) >= header_.recordLength;
    if (header_.hasMemo() || !TextCodec::forLanguageDriver(header_.languageDriver) || pastCount) {
        loaded_ = TableData::load(files, path);
        adopt(*loaded_);
        return;
    }
    count_ = header_.reconcileCount({}, size, path);
    codec_ = &codecForTable(header_.languageDriver, {});
}

void TableWriter::adopt(const TableData& table)
{
    table_ = &table;
    header_ = table.header();
    memoPath_ = table.memoPath();
    codec_ = &table.codec();
    count_ = table.recordCount();
    missingMemo_ = table.missingMemo();
    table.checkWritable();
}

TableWriter::TableWriter(FileSystem& files, const TableData& table, QDate today)
    : files_(files), today_(today), path_(table.path())
{
    adopt(table);
}

TableWriter::Row TableWriter::blankRow() const
{
    return {QByteArray(header_.recordLength, ' '), {}};
}

TableWriter::Row TableWriter::rowFrom(const char* record) const
{
    return {QByteArray(record, header_.recordLength), {}};
}

QByteArray TableWriter::encodeText(const QString& text, int field) const
{
    const DbfField& f = header_.fields[size_t(field)];
    const TextCodec::Encoded encoded = codec_->encode(text);
    if (encoded.badAt >= 0) {
        throw StoreError(
            StoreError::Kind::Refused,
            QStringLiteral("Символ «%1» в значении поля %2 нельзя записать в кодировке %3 "
                           "таблицы %4.")
                .arg(text.mid(encoded.badAt, text.at(encoded.badAt).isHighSurrogate() ? 2 : 1),
                     f.name, QString::fromLatin1(codec_->name()), fileerrors::displayName(path_)));
    }
    return encoded.bytes;
}

void TableWriter::set(Row& row, int field, const SqlValue& value) const
{
    const DbfField& f = header_.fields[size_t(field)];
    if (f.type == dbf::TypeMemo && !missingMemo_.isEmpty())
        MemoFile::refuseWithoutFile(missingMemo_, path_);
    char* slot = row.record.data() + f.offset;
    std::fill(slot, slot + f.length, ' ');
    for (auto it = row.memos.begin(); it != row.memos.end(); ++it) {
        if (it->first == field) {
            row.memos.erase(it);
            break;
        }
    }
    if (value.kind == SqlValue::Kind::Null)
        return;

    if (f.type == dbf::TypeDate) {
        QDate date = value.date;
        if (value.kind == SqlValue::Kind::Text) {
            if (value.text.trimmed().isEmpty())
                return;
            const auto parsed = ShortDate::parse(value.text);
            if (!parsed) {
                throw StoreError(StoreError::Kind::Refused,
                                 QStringLiteral("«%1» не является датой в формате %2 (поле %3).")
                                     .arg(value.text, ShortDate::format(), f.name));
            }
            date = *parsed;
        }
        // Eight digits, YYYYMMDD: a year before 1 or after 9999 has no such form.
        int year = 0;
        int month = 0;
        int day = 0;
        date.getDate(&year, &month, &day);
        if (!date.isValid() || year < 1 || year > 9999) {
            throw StoreError(StoreError::Kind::Refused,
                             QStringLiteral("Дату %1 нельзя записать в поле %2.")
                                 .arg(ShortDate::toText(date), f.name));
        }
        static_assert(dbf::DateLength == 8);
        const auto put = [&slot](int value, int digits) {
            for (int i = digits; i-- > 0; value /= 10)
                slot[i] = char('0' + value % 10);
            slot += digits;
        };
        put(year, 4);
        put(month, 2);
        put(day, 2);
        return;
    }

    QString text = value.kind == SqlValue::Kind::Date ? ShortDate::toText(value.date) : value.text;
    if (f.type == dbf::TypeMemo)
        text = MemoFile::toStored(text);
    const QByteArray bytes = encodeText(text, field);
    if (f.type == dbf::TypeMemo) {
        if (header_.version == dbf::VersionDbase3Memo && bytes.contains(dbf::MemoDbase3End)) {
            throw StoreError(StoreError::Kind::Refused,
                             QStringLiteral("Значение поля %1 содержит символ с кодом 1A, которым "
                                            "в таблице dBase III %2 кончается комментарий; такой "
                                            "комментарий записать нельзя.")
                                 .arg(f.name, fileerrors::displayName(path_)));
        }
        if (!bytes.isEmpty())
            row.memos.emplace_back(field, bytes);
        return;
    }
    if (bytes.size() > f.length) {
        throw StoreError(StoreError::Kind::Refused,
                         QStringLiteral("Значение поля %1 длиннее %2 знаков: «%3».")
                             .arg(f.name)
                             .arg(f.length)
                             .arg(text));
    }
    if (f.type == dbf::TypeNumeric || f.type == dbf::TypeFloat)
        std::copy(bytes.cbegin(), bytes.cend(), slot + (f.length - bytes.size())); // right-aligned
    else
        std::copy(bytes.cbegin(), bytes.cend(), slot);
}

void TableWriter::placeMemos(std::vector<Row*>& rows)
{
    bool any = false;
    for (const Row* row : rows)
        any = any || !row->memos.empty();
    if (!any)
        return;
    if (memoPath_.isEmpty()) {
        throw StoreError(StoreError::Kind::NotFound,
                         QStringLiteral("Не найден файл комментариев таблицы %1.")
                             .arg(fileerrors::displayName(path_)),
                         StoreError::About::MemoFile);
    }
    const qint64 memoSize = files_.size(memoPath_);
    const QByteArray memoHeader = files_.read(memoPath_, 0, dbf::MemoBlockSize);
    const int blockSize = MemoFile::blockSize(memoHeader, memoPath_);
    const bool dBase3 = header_.version == dbf::VersionDbase3Memo;
    const std::uint32_t first = MemoFile::nextFree(memoHeader, memoSize, blockSize, memoPath_);

    QByteArray entries;
    std::uint32_t block = first;
    for (Row* row : rows) {
        for (const auto& [field, text] : row->memos) {
            const QByteArray entry = MemoFile::composeEntry(text, blockSize, dBase3);
            const QByteArray pointer =
                QByteArray::number(block).rightJustified(dbf::MemoPointerLength, ' ');
            const DbfField& f = header_.fields[size_t(field)];
            std::copy(pointer.cbegin(), pointer.cend(), row->record.data() + f.offset);
            block += std::uint32_t(entry.size() / blockSize);
            entries += entry;
        }
        row->memos.clear();
    }
    files_.write(memoPath_, qint64(first) * blockSize, entries);
    files_.write(memoPath_, dbf::MemoNextFreeOffset, MemoFile::composeNextFree(block));
    // A memo file that still names the table's old name (the table was found
    // to own it, or no write would get here) takes the table's name now.
    if (header_.version == dbf::VersionDbase4Memo &&
        !MemoFile::otherTableNamed(memoHeader, path_).isEmpty())
        files_.write(memoPath_, dbf::MemoNameOffset, MemoFile::composeName(path_));
    files_.sync(memoPath_);
}

void TableWriter::writeHeaderCount(qint64 count)
{
    files_.write(path_, 0, DbfHeader::composeCounter(header_.version, count, today_));
}

void TableWriter::append(std::vector<Row>& rows)
{
    if (rows.empty())
        return;
    std::vector<Row*> pending;
    for (Row& row : rows) {
        row.record[0] = dbf::LiveFlag;
        pending.push_back(&row);
    }
    placeMemos(pending);
    QByteArray bytes;
    bytes.reserve(qsizetype(rows.size()) * header_.recordLength + 1);
    for (const Row& row : rows)
        bytes += row.record;
    bytes += dbf::EndOfFile;
    const qint64 end = header_.recordOffset(count_);
    try {
        files_.write(path_, end, bytes);
        // The records reach the disk before the count that makes them rows;
        // the count before the statement is reported done. The count lies
        // within the first sector, so it is never written in part.
        files_.sync(path_);
        writeHeaderCount(count_ + qint64(rows.size()));
        files_.sync(path_);
    } catch (const StoreError&) {
        // What did reach the file stays behind the end mark, which goes back
        // right after the last counted record: no reader takes it for a row.
        // The mark overwrites a byte the file has, so a full disk allows it.
        try {
            files_.write(path_, end, QByteArray(1, dbf::EndOfFile));
            files_.sync(path_);
        } catch (const StoreError&) {
            // The first error is the one the user must see.
        }
        throw;
    }
    count_ += qint64(rows.size());
}

void TableWriter::writeInPlace(const std::vector<Change>& writes,
                               const std::vector<Journal::Range>& undo)
{
    if (writes.empty())
        return;
    if (writes.size() == 1 && withinOneSector(writes[0].offset, writes[0].bytes.size())) {
        files_.write(path_, writes[0].offset, writes[0].bytes);
        files_.sync(path_);
        return;
    }
    Journal journal(files_, path_, undo);
    for (const Change& change : writes)
        files_.write(path_, change.offset, change.bytes);
    files_.sync(path_);
    journal.finish();
}

void TableWriter::rewrite(std::vector<std::pair<qint64, Row>>& rows)
{
    if (rows.empty())
        return;
    std::vector<Row*> pending;
    pending.reserve(rows.size());
    for (auto& [record, row] : rows)
        pending.push_back(&row);
    placeMemos(pending);
    // Only the bytes that change are written, so a change within one sector
    // needs no journal and an unchanged row costs nothing.
    std::vector<Change> writes;
    std::vector<Journal::Range> undo;
    for (const auto& [record, row] : rows) {
        const char* old = table_->record(record);
        const char* now = row.record.constData();
        qsizetype first = 0;
        qsizetype last = header_.recordLength;
        while (first < last && old[first] == now[first])
            ++first;
        while (last > first && old[last - 1] == now[last - 1])
            --last;
        if (first == last)
            continue;
        const qint64 offset = header_.recordOffset(record) + first;
        writes.push_back({offset, row.record.mid(first, last - first)});
        undo.push_back({offset, QByteArray(old + first, last - first)});
    }
    writeInPlace(writes, undo);
}

void TableWriter::markDeleted(const TableData& table, const std::vector<std::uint32_t>& records)
{
    writeDeletionFlags(table, records, dbf::DeletedFlag);
}

void TableWriter::markRecalled(const TableData& table, const std::vector<std::uint32_t>& records)
{
    writeDeletionFlags(table, records, dbf::LiveFlag);
}

void TableWriter::writeDeletionFlags(const TableData& table,
                                     const std::vector<std::uint32_t>& records, char flag)
{
    std::vector<Change> writes;
    std::vector<Journal::Range> undo;
    // Only the deletion flags change, so only they go into the journal, and
    // consecutive records go down in one write, so clearing a table is quick.
    size_t i = 0;
    while (i < records.size()) {
        size_t j = i + 1;
        while (j < records.size() && records[j] == records[j - 1] + 1)
            ++j;
        QByteArray run;
        if (j - i == 1) {
            run = QByteArray(1, flag);
        } else {
            run.reserve(qsizetype(j - i) * header_.recordLength);
            for (size_t k = i; k < j; ++k) {
                run.append(table.record(records[k]), header_.recordLength);
                run[qsizetype(k - i) * header_.recordLength] = flag;
            }
        }
        for (size_t k = i; k < j; ++k)
            undo.push_back(
                {header_.recordOffset(records[k]), QByteArray(1, *table.record(records[k]))});
        writes.push_back({header_.recordOffset(records[i]), std::move(run)});
        i = j;
    }
    writeInPlace(writes, undo);
}

namespace {

// The file beside memoPath that finds memoPath as its memo file; "" when none.
QString tableOwning(const FileSystem& files, const QString& memoPath)
{
    const QString folder = memoPath.left(memoPath.lastIndexOf(QLatin1Char('/')) + 1);
    for (const QString& name : files.fileNames(folder)) {
        if (name.endsWith(QLatin1String(".dbt"), Qt::CaseInsensitive) ||
            Journal::isJournalName(name))
            continue;
        if (MemoFile::find(files, folder + name) == memoPath)
            return folder + name;
    }
    return {};
}

} // namespace

void TableWriter::create(FileSystem& files, const QString& path,
                         const std::vector<DbfField>& fields, std::uint8_t languageDriver,
                         QDate today)
{
    if (files.isDirectory(path))
        fileerrors::isFolder(path);
    if (files.exists(path)) {
        throw StoreError(
            StoreError::Kind::Refused,
            QStringLiteral("Таблица %1 уже существует.").arg(fileerrors::displayName(path)));
    }
    // What an interrupted create left under the table file's temporary name.
    const QString building = path + QStringLiteral("~create");
    if (files.exists(building))
        files.remove(building);
    bool memo = false;
    for (const DbfField& field : fields)
        memo = memo || field.type == dbf::TypeMemo;
    // A memo file left without its table belongs to nothing; the new table's
    // memo file takes its place. One that a table beside it finds as its own
    // (the same base name in another letter case or with another extension)
    // holds that table's comments and is never removed.
    for (QString orphan = MemoFile::find(files, path); !orphan.isEmpty();
         orphan = MemoFile::find(files, path)) {
        const QString owner = tableOwning(files, orphan);
        if (!owner.isEmpty()) {
            throw StoreError(
                StoreError::Kind::Refused,
                QStringLiteral(
                    "Таблицу %1 нельзя создать: файл комментариев %2 принадлежит таблице %3.")
                    .arg(fileerrors::displayName(path), fileerrors::displayName(orphan),
                         fileerrors::displayName(owner)),
                StoreError::About::MemoFile);
        }
        files.remove(orphan);
    }
    const QString memoPath = MemoFile::pathFor(path);
    if (memo && files.isDirectory(memoPath))
        fileerrors::isFolder(memoPath);
    QByteArray table = DbfHeader::compose(memo ? dbf::VersionDbase4Memo : dbf::VersionDbase3,
                                          languageDriver, fields, 0, today);
    table += dbf::EndOfFile;
    try {
        if (memo)
            files.create(memoPath, MemoFile::composeFile(path));
        // The table file appears whole or not at all: written under its temporary
        // name, then renamed. A cut-short file under the table's name would neither
        // open nor let the table be created again.
        files.create(building, table);
        files.rename(building, path);
    } catch (const StoreError&) {
        // A failed create leaves the folder as it found it: what it made goes,
        // a file cut short by a full disk included. Nothing of that name was
        // there before (a table of the name is refused, orphans were removed).
        for (const QString& made : {building, memo && !files.exists(path) ? memoPath : QString()}) {
            try {
                if (!made.isEmpty() && files.exists(made))
                    files.remove(made);
            } catch (const StoreError&) {
                // The first error is the one the user must see.
            }
        }
        throw;
    }
}

} // namespace korvel
