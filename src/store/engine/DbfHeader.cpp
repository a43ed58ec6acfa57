// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/engine/DbfHeader.h"

#include "store/engine/DamagedFile.h"
#include "store/engine/DbfLayout.h"
#include "store/engine/FileSystem.h"
#include "store/engine/StoreError.h"

#include <QtEndian>

namespace korvel {

namespace {

// Turns the header of a dBase III/IV table into a DbfHeader and back into bytes. lengthFrom()
// tells from the fixed first part how long the whole header is, and parse() then needs at least
// that many bytes to read the fields. reconcileCount() works on a parsed header and settles how
// many records the file really holds. compose() writes a new header, whose first eight bytes come
// from composeCounter(). Numbers of several bytes are little-endian throughout.
std::uint16_t u16At(const QByteArray& bytes, int offset)
{
    return qFromLittleEndian<std::uint16_t>(bytes.constData() + offset);
}

std::uint32_t u32At(const QByteArray& bytes, int offset)
{
    // The offset is not checked here: parse() calls lengthFrom() first, which refuses bytes
    // shorter than the fixed header. The address need not be aligned.
    return qFromLittleEndian<std::uint32_t>(bytes.constData() + offset);
}

// Formats that share the .dbf name but not the layout Korvel reads.
const char* foreignFormat(std::uint8_t version)
{
    switch (version) {
    case 0x02:
    case 0xFB:
        return "FoxBASE / dBase II";
    case 0x04:
        return "dBase 7";
    case 0x05:
        return "dBase 5";
    case 0x30:
    case 0x31:
    case 0x32:
        return "Visual FoxPro";
    case 0xF5:
        return "FoxPro 2";
    case 0xE5:
        return "Clipper SIx";
    case 0x43:
    case 0x63:
    case 0x8E:
    case 0xCB:
        return "dBase IV SQL";
    case 0xB3:
        return "dBase с памяткой FoxPro";
    default:
        return nullptr;
    }
}

void checkVersion(std::uint8_t version, const QString& path)
{
    if (version == dbf::VersionDbase3 || version == dbf::VersionDbase3Memo ||
        version == dbf::VersionDbase4Memo)
        return;
    // A known foreign type gets an error naming its format instead of a place in the file; only a
    // type missing from the list too is reported through damagedFile().
    if (const char* format = foreignFormat(version)) {
        throw StoreError(
            StoreError::Kind::Damaged,
            QStringLiteral("Файл %1 - таблица формата %2 (тип 0x%3), а не dBase III/IV; "
                           "такие таблицы не поддерживаются.")
                .arg(fileerrors::displayName(path), QString::fromUtf8(format))
                .arg(version, 2, 16, QLatin1Char('0')));
    }
    damagedFile(
        path, atOffset(dbf::VersionOffset),
        QStringLiteral("неизвестный тип таблицы 0x%1").arg(version, 2, 16, QLatin1Char('0')));
}

} // namespace

int DbfHeader::fieldIndex(const QString& name) const
{
    // -1 means no such column. The search goes on after a match, because only a full pass can show
    // that the name occurs twice.
    int found = -1;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].name.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        // A table may name a column twice (some GIS programs write such
        // tables); it reads by position, but which of the two a statement
        // naming it means would be a guess.
        if (found >= 0) {
            throw StoreError(StoreError::Kind::Refused,
                             QStringLiteral("Столбец %1 назван в таблице дважды: неясно, "
                                            "какой из двух имеется в виду.")
                                 .arg(fields[i].name));
        }
        found = int(i);
    }
    return found;
}

bool DbfHeader::hasMemo() const
{
    // Decided by the columns themselves, not by the version byte.
    for (const DbfField& field : fields) {
        if (field.type == dbf::TypeMemo)
            return true;
    }
    return false;
}

int DbfHeader::lengthFrom(const QByteArray& first32, const QString& path, qint64 fileSize)
{
    if (first32.size() < dbf::HeaderSize) {
        damagedFile(path, atOffset(first32.size()),
                    QStringLiteral("файл длиной %1 байт короче заголовка таблицы").arg(fileSize));
    }
    checkVersion(std::uint8_t(first32[dbf::VersionOffset]), path);
    const int length = u16At(first32, dbf::HeaderLengthOffset);
    // The least possible header is the fixed part, one field descriptor and the terminator byte:
    // 32 + 32 + 1 = 65 bytes.
    if (length < dbf::HeaderSize + dbf::DescriptorSize + 1) {
        damagedFile(path, atOffset(dbf::HeaderLengthOffset),
                    QStringLiteral("длина заголовка %1 меньше возможной").arg(length));
    }
    // This also keeps fileSize - headerLength from going negative in reconcileCount().
    if (length > fileSize) {
        damagedFile(path, atOffset(dbf::HeaderLengthOffset),
                    QStringLiteral("заголовок длиной %1 байт не умещается в файле длиной %2 байт")
                        .arg(length)
                        .arg(fileSize));
    }
    return length;
}

DbfHeader DbfHeader::parse(const QByteArray& bytes, const QString& path, qint64 fileSize)
{
    DbfHeader header;
    header.headerLength = lengthFrom(bytes, path, fileSize);
    if (bytes.size() < header.headerLength) {
        damagedFile(path, atOffset(bytes.size()), QStringLiteral("заголовок таблицы обрывается"));
    }
    header.version = std::uint8_t(bytes[dbf::VersionOffset]);
    header.languageDriver = std::uint8_t(bytes[dbf::LanguageDriverOffset]);
    header.storedCount = u32At(bytes, dbf::RecordCountOffset);
    header.recordLength = u16At(bytes, dbf::RecordLengthOffset);

    // Each field starts where the one before it ends: lengths 10, 5 and 8 give offsets 1, 11 and
    // 16, and offset ends at 24.
    int offset = 1; // the deletion flag comes first
    // Only descriptors that fit whole into the header are read. The list ends at the terminator
    // or, when there is none, at the header's end.
    for (int at = dbf::HeaderSize; at + dbf::DescriptorSize <= header.headerLength;
         at += dbf::DescriptorSize) {
        if (bytes[at] == dbf::HeaderTerminator)
            break;
        DbfField field;
        // The name ends at its first NUL, so leftover bytes behind it do not get into the name.
        int nameLength = 0;
        while (nameLength < dbf::FieldNameSize && bytes[at + nameLength] != '\0')
            ++nameLength;
        field.name = QString::fromLatin1(bytes.constData() + at, nameLength).trimmed().toUpper();
        field.type = char(QChar::toUpper(uchar(bytes[at + dbf::FieldTypeOffset])));
        // Read as unsigned, so a length above 127 does not turn negative.
        field.length = std::uint8_t(bytes[at + dbf::FieldLengthOffset]);
        field.decimals = std::uint8_t(bytes[at + dbf::FieldDecimalsOffset]);
        field.offset = offset;
        const QString place = atOffset(at);
        if (field.name.isEmpty())
            damagedFile(path, place, QStringLiteral("поле без имени"));
        switch (field.type) {
        case dbf::TypeChar:
        case dbf::TypeNumeric:
        case dbf::TypeFloat:
        case dbf::TypeLogical:
        case dbf::TypeDate:
            break;
        case dbf::TypeMemo:
            // A memo column holds a block pointer of fixed width, so any other length means the
            // descriptor is wrong.
            if (field.length != dbf::MemoPointerLength) {
                damagedFile(path, place,
                            QStringLiteral("поле комментариев %1 длиной %2 байт вместо 10")
                                .arg(field.name)
                                .arg(field.length));
            }
            break;
        default:
            damagedFile(path, place,
                        QStringLiteral("поле %1 неизвестного типа «%2»")
                            .arg(field.name, QString(QChar::fromLatin1(field.type))));
        }
        if (field.length == 0)
            damagedFile(path, place, QStringLiteral("поле %1 нулевой длины").arg(field.name));
        offset += field.length;
        header.fields.push_back(field);
    }
    if (header.fields.empty())
        damagedFile(path, atOffset(dbf::HeaderSize),
                    QStringLiteral("в таблице нет ни одного поля"));
    // offset is now the deletion flag plus all field lengths. A longer record is accepted, its
    // spare bytes belonging to no field; a shorter one would let the last field run into the next
    // record. Since offset is at least 2 here, recordLength cannot be zero when reconcileCount()
    // divides by it.
    if (offset > header.recordLength) {
        damagedFile(path, atOffset(dbf::RecordLengthOffset),
                    QStringLiteral("длина записи %1 меньше суммы длин полей %2")
                        .arg(header.recordLength)
                        .arg(offset));
    }
    return header;
}

qint64 DbfHeader::reconcileCount(const QByteArray& records, qint64 fileSize,
                                 const QString& path) const
{
    // The division drops an incomplete record at the end: with a file of 1000 bytes, a header of
    // 97 and records of 24, 903 / 24 gives 37 and leaves 15 bytes over.
    const qint64 capacity = (fileSize - headerLength) / recordLength;
    if (storedCount > capacity) {
        damagedFile(path, atOffset(dbf::RecordCountOffset),
                    QStringLiteral("в заголовке %1 записей, а файл вмещает только %2")
                        .arg(storedCount)
                        .arg(capacity));
    }
    // Whole records past the stated count are kept while they look like
    // records; records is the file from headerLength on, or empty when the
    // caller read only the header (then the size alone decides).
    qint64 count = storedCount;
    while (count < capacity) {
        if (!records.isEmpty()) {
            // count is also the index from 0 of the next record to test. With 35 stated and room
            // for 37, the flags at 35 * 24 = 840 and then 864 are looked at, so records must reach
            // the end of the file. The first byte that is no flag ends the search, even if flags
            // follow later.
            const char flag = records[count * recordLength];
            if (flag != dbf::LiveFlag && flag != dbf::DeletedFlag)
                break;
        }
        ++count;
    }
    return count;
}

QByteArray DbfHeader::compose(std::uint8_t version, std::uint8_t languageDriver,
                              const std::vector<DbfField>& fields, qint64 count, const QDate& today)
{
    const int headerLength = dbf::HeaderSize + dbf::DescriptorSize * int(fields.size()) + 1;
    // Starts at 1 for the deletion flag, as in parse(): lengths 10, 5 and 8 make a record of 24
    // bytes.
    int recordLength = 1;
    for (const DbfField& field : fields)
        recordLength += field.length;

    // Filled with NULs, so bytes not set below stay zero; parse() finds the end of a short name by
    // them.
    QByteArray bytes(headerLength, '\0');
    bytes.replace(0, 8, composeCounter(version, count, today));
    qToLittleEndian<std::uint16_t>(std::uint16_t(headerLength),
                                   bytes.data() + dbf::HeaderLengthOffset);
    qToLittleEndian<std::uint16_t>(std::uint16_t(recordLength),
                                   bytes.data() + dbf::RecordLengthOffset);
    bytes[dbf::LanguageDriverOffset] = char(languageDriver);
    int at = dbf::HeaderSize;
    for (const DbfField& field : fields) {
        // Cut to the longest name allowed, so that it does not spill over into the type byte. The
        // bytes it replaces are as many as it has, which keeps the header's length.
        const QByteArray name = field.name.toUpper().toLatin1().left(dbf::MaxFieldNameLength);
        bytes.replace(at, name.size(), name);
        bytes[at + dbf::FieldTypeOffset] = field.type;
        bytes[at + dbf::FieldLengthOffset] = char(field.length);
        bytes[at + dbf::FieldDecimalsOffset] = char(field.decimals);
        at += dbf::DescriptorSize;
    }
    // at has moved past the last descriptor and stands on the last byte of the header, the one
    // added to headerLength above.
    bytes[at] = dbf::HeaderTerminator;
    return bytes;
}

QByteArray DbfHeader::composeCounter(std::uint8_t version, qint64 count, const QDate& today)
{
    QByteArray bytes(8, '\0');
    bytes[0] = char(version);
    // The year is kept in one byte as years since 1900: 2024 is written as 124.
    bytes[1] = char(today.year() - 1900);
    bytes[2] = char(today.month());
    bytes[3] = char(today.day());
    // The count lies within these eight bytes, so a change in the number of records can be written
    // without composing the field descriptors again.
    qToLittleEndian<std::uint32_t>(std::uint32_t(count), bytes.data() + dbf::RecordCountOffset);
    return bytes;
}

} // namespace korvel
