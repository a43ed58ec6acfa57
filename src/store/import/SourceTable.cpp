// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/import/SourceTable.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QTime>
#include <QtEndian>
#include <cstring>

#include "store/engine/ShortDate.h"
#include "store/engine/StoreError.h"
#include "store/engine/TextCodec.h"

namespace korvel::import {

namespace {

// Reads a dBase or FoxPro table and hands out its live records as lists of texts. The constructor
// checks the header, lays out the columns, settles the character set, and only then decodes the
// column names and opens the memo file, since each step needs the one before. After that next()
// loads records in chunks, skips deleted ones and passes each field to valueOf, which fetches
// memos through memoText. The sampling for the character set and the chunk loading share one file
// position, so each seeks before it reads. Damage found on the way is thrown as StoreError.
constexpr int HeaderSize = 32;
constexpr int DescriptorSize = 32;
// One mebibyte, the most memoText accepts, so that a damaged length cannot make it allocate
// gigabytes.
constexpr qint64 MaxMemoBytes = qint64(1) << 20;
// A record length is a 16-bit number, so a chunk stays under 16 MiB even with the longest records.
constexpr qint64 RecordsPerChunk = 256;

// Decides only which memo suffix is looked for first; how the memo file is read depends on the
// suffix actually found.
bool isFoxVersion(std::uint8_t version)
{
    return version == 0x30 || version == 0x31 || version == 0x32 || version == 0xF5 ||
           version == 0xFB;
}

// The versions a dBase III, IV, FoxPro or Visual FoxPro table starts with.
bool knownVersion(std::uint8_t version)
{
    switch (version) {
    case 0x03:
    case 0x83:
    case 0x8B:
    case 0xCB:
    case 0x43:
    case 0x63:
    case 0xF5:
    case 0xFB:
    case 0x30:
    case 0x31:
    case 0x32:
        return true;
    default:
        return false;
    }
}

// Cuts the padding at the end of a fixed-width field and leaves leading spaces alone, as they may
// belong to the text.
QString trimmedText(QString text)
{
    qsizetype end = text.size();
    while (end > 0 && (text[end - 1] == u' ' || text[end - 1] == QChar(0)))
        --end;
    text.truncate(end);
    return text;
}

// For fields that hold plain ASCII, such as digits: Latin-1 maps each byte to one character, so
// the table's character set does not matter here.
QString asciiTrimmed(const char* bytes, int length)
{
    return QString::fromLatin1(bytes, length).trimmed().remove(QChar(0));
}

// The memo file beside the table: the same name with .fpt or .dbt in any
// letter case, the one its kind of table uses first.
QString memoBeside(const QString& path, bool fox)
{
    const QFileInfo table(path);
    const QDir folder = table.absoluteDir();
    const QString base = table.completeBaseName();
    const QStringList order = fox ? QStringList{QStringLiteral("fpt"), QStringLiteral("dbt")}
                                  : QStringList{QStringLiteral("dbt"), QStringLiteral("fpt")};
    // The folder is listed, not probed with fixed names, so that .DBT or .Fpt is found on a
    // case-sensitive file system too. The base name must still match letter for letter.
    const QStringList entries = folder.entryList(QDir::Files | QDir::Hidden);
    // Suffixes make the outer loop so that the preferred one wins whatever the order of the
    // folder's entries.
    for (const QString& suffix : order) {
        for (const QString& entry : entries) {
            const QFileInfo info(entry);
            if (info.completeBaseName() == base &&
                info.suffix().compare(suffix, Qt::CaseInsensitive) == 0)
                return folder.filePath(entry);
        }
    }
    return {};
}

} // namespace

bool SourceTable::looksLikeTable(const QByteArray& first32)
{
    if (first32.size() < HeaderSize || !knownVersion(std::uint8_t(first32[0])))
        return false;
    // Month and day of the last update. Zeros pass, since only the upper limits are checked.
    const int month = std::uint8_t(first32[2]);
    const int day = std::uint8_t(first32[3]);
    const int headerLength = qFromLittleEndian<quint16>(first32.constData() + 8);
    const int recordLength = qFromLittleEndian<quint16>(first32.constData() + 10);
    // The least a table can have is the 32-byte header, one 32-byte descriptor and the end mark,
    // 65 bytes, and records of a deletion flag and one byte. The second limit also keeps the
    // constructor from dividing by zero.
    return month <= 12 && day <= 31 && headerLength >= HeaderSize + DescriptorSize + 1 &&
           recordLength >= 2;
}

SourceTable::SourceTable(const QString& path, std::optional<SourceCharset> charset)
    : path_(path), name_(QFileInfo(path).fileName()), file_(path)
{
    if (!file_.open(QIODevice::ReadOnly)) {
        throw StoreError(
            QFileInfo::exists(path) ? StoreError::Kind::Permission : StoreError::Kind::NotFound,
            QStringLiteral("Не удалось открыть файл %1: %2.")
                .arg(name_, QFileInfo::exists(path) ? QStringLiteral("нет прав на чтение")
                                                    : QStringLiteral("файла нет")));
    }
    fileSize_ = file_.size();
    // A file shorter than 32 bytes gives a shorter array, which looksLikeTable refuses before the
    // fixed positions below are read.
    const QByteArray first = file_.read(HeaderSize);
    if (!looksLikeTable(first))
        damaged(QStringLiteral("это не таблица dBase или FoxPro"));
    version_ = std::uint8_t(first[0]);
    languageDriver_ = std::uint8_t(first[29]);
    count_ = qFromLittleEndian<quint32>(first.constData() + 4);
    headerLength_ = qFromLittleEndian<quint16>(first.constData() + 8);
    recordLength_ = qFromLittleEndian<quint16>(first.constData() + 10);
    if (headerLength_ > fileSize_)
        damaged(QStringLiteral("заголовок длиннее самого файла"));
    file_.seek(0);
    const QByteArray header = file_.read(headerLength_);
    if (header.size() != headerLength_)
        damaged(QStringLiteral("заголовок не читается"));

    int offset = 1; // the deletion flag comes first
    std::vector<QByteArray> names;
    // With a header of 97 bytes the descriptors start at 32 and 64; the one at 96 would not fit,
    // so the loop ends even if the end mark is missing.
    for (int at = HeaderSize; at + DescriptorSize <= headerLength_; at += DescriptorSize) {
        // Visual FoxPro keeps more header bytes after this mark, which must not be taken for
        // columns.
        if (header[at] == '\x0D')
            break;
        Column column;
        int nameLength = 0;
        // A name may fill all 11 bytes without a closing zero, hence the limit.
        while (nameLength < 11 && header[at + nameLength] != '\0')
            ++nameLength;
        // Kept as raw bytes, because the character set is settled only after the columns are
        // known.
        names.push_back(header.mid(at, nameLength));
        column.type = char(QChar::toUpper(uchar(header[at + 11])));
        column.length = std::uint8_t(header[at + 16]);
        column.decimals = std::uint8_t(header[at + 17]);
        column.offset = offset;
        // A field of at least one byte is what lets valueOf look at field[0] of a logical column.
        if (column.length == 0)
            damaged(QStringLiteral("поле %1 нулевой длины").arg(columns_.size() + 1));
        // Counted before the hidden column is skipped, as its bytes still take room in the record.
        // Columns of 10 and 8 bytes get offsets 1 and 11, and the record needs 19 bytes.
        offset += column.length;
        // Visual FoxPro's flags of NULL values are no column of the user's.
        if (column.type == '0') {
            // names and columns_ must stay in step, since they are paired by index below.
            names.pop_back();
            continue;
        }
        // Type B has two meanings: ten bytes hold a memo pointer as digits, eight bytes hold a
        // double.
        if (column.type == 'M' || column.type == 'G' || column.type == 'P' ||
            (column.type == 'B' && column.length == 10))
            hasMemoColumns_ = true;
        columns_.push_back(column);
    }
    if (columns_.empty())
        damaged(QStringLiteral("в таблице нет ни одного поля"));
    // valueOf reads at the column offsets without checking them, so this is what keeps it inside
    // the record.
    if (offset > recordLength_)
        damaged(QStringLiteral("поля длиннее записи"));
    // Whole records the file has room for; the division drops a trailing end mark. A file of 1098
    // bytes with a header of 97 and records of 100 holds 10, so a count of 11 is reported as
    // damage at record 11.
    const qint64 capacity = (fileSize_ - headerLength_) / recordLength_;
    if (count_ > capacity) {
        damagedRecord(capacity + 1, QStringLiteral("файл кончается раньше, чем записи, которые "
                                                   "в нём числятся (%1)")
                                        .arg(count_));
    }

    if (charset)
        charset_ = *charset;
    else
        guessCharset();
    for (size_t i = 0; i < columns_.size(); ++i) {
        columns_[i].name = trimmedText(decodeText(names[i], charset_));
        if (columns_[i].name.isEmpty())
            columns_[i].name = QStringLiteral("Поле %1").arg(i + 1);
    }
    // Opened only for tables with memo columns, so a stray memo file beside any other table is
    // never touched.
    if (hasMemoColumns_)
        openMemo();
}

SourceTable::~SourceTable() = default;

void SourceTable::damaged(const QString& what, StoreError::About about) const
{
    throw StoreError(StoreError::Kind::Damaged,
                     QStringLiteral("Таблица %1 повреждена: %2.").arg(name_, what), about);
}

// record is the place in the file counted from 1, so callers holding a zero-based index add one.
void SourceTable::damagedRecord(qint64 record, const QString& what, StoreError::About about) const
{
    throw StoreError(
        StoreError::Kind::Damaged,
        QStringLiteral("Таблица %1 повреждена: %2 (запись %3).").arg(name_, what).arg(record),
        about);
}

void SourceTable::guessCharset()
{
    // Text columns of the first records: a writer that stores UTF-8 seldom
    // says so in the header, but its bytes tell.
    QByteArray sample;
    // Up to 500 records are sampled, deleted ones included, since their text is in the same
    // character set.
    const qint64 records = std::min<qint64>(count_, 500);
    file_.seek(headerLength_);
    const QByteArray bytes = file_.read(records * recordLength_);
    for (qint64 r = 0; r + 1 <= bytes.size() / recordLength_; ++r) {
        for (const Column& column : columns_) {
            // The added space keeps the last byte of one column and the first byte of the next
            // from reading as one character.
            if (column.type == 'C' || column.type == 'V')
                sample += bytes.mid(r * recordLength_ + column.offset, column.length) + ' ';
        }
    }
    // Pure ASCII does not pass this test, so such a table goes on to the language driver byte.
    if (looksLikeUtf8(sample)) {
        charset_ = SourceCharset::Utf8;
        return;
    }
    const TextCodec* codec = TextCodec::forLanguageDriver(languageDriver_);
    // As the header says; without a word of Cyrillic, told by its letters.
    const bool saysCp866 = codec == &TextCodec::cp866();
    // The letters are consulted unless the header says cp1251. The namespace is spelled out
    // because the member function of the same name would hide the free one.
    const bool guessCp866 =
        codec != &TextCodec::cp1251() && import::guessCharset(sample) == SourceCharset::Cp866;
    // Tested first, so a header that says cp1252 outweighs whatever the letters suggest.
    if (codec == &TextCodec::cp1252())
        charset_ = SourceCharset::Cp1252;
    else if (saysCp866 || guessCp866)
        charset_ = SourceCharset::Cp866;
    else
        charset_ = SourceCharset::Cp1251;
}

void SourceTable::openMemo()
{
    const QString path = memoBeside(path_, isFoxVersion(version_));
    if (path.isEmpty())
        return; // a record with a memo says so
    memoName_ = QFileInfo(path).fileName();
    memo_ = std::make_unique<QFile>(path);
    if (!memo_->open(QIODevice::ReadOnly)) {
        throw StoreError(
            StoreError::Kind::Permission,
            QStringLiteral("Не удалось открыть файл комментариев %1: нет прав на чтение.")
                .arg(memoName_),
            StoreError::About::MemoFile);
    }
    const QByteArray header = memo_->read(512);
    if (QFileInfo(path).suffix().compare(QLatin1String("fpt"), Qt::CaseInsensitive) == 0) {
        memoKind_ = MemoKind::Fox;
        if (header.size() < 8)
            damaged(QStringLiteral("файл комментариев %1 короче своего заголовка").arg(memoName_),
                    StoreError::About::MemoFile);
        // Numbers in an .fpt file are big-endian, unlike those in the table itself.
        memoBlock_ = qFromBigEndian<quint16>(header.constData() + 6);
        // With a block size of 1 the pointers become plain byte offsets.
        if (memoBlock_ == 0)
            memoBlock_ = 1;
        return;
    }
    memoKind_ = version_ == 0x83 ? MemoKind::Dbase3 : MemoKind::Dbase4;
    // A header too short for this field gives 0, which the next step turns into 512.
    memoBlock_ = header.size() >= 22 ? qFromLittleEndian<quint16>(header.constData() + 20) : 0;
    if (memoBlock_ <= 1 || memoKind_ == MemoKind::Dbase3)
        memoBlock_ = 512;
}

// Follows a field's memo pointer and returns the decoded text, empty when there is no memo. The
// pointer is either a number in digits padded with spaces or, with binaryPointer, a 32-bit
// little-endian number, which needs at least four bytes.
QString SourceTable::memoText(const QByteArray& pointer, qint64 record, bool binaryPointer)
{
    qint64 block = 0;
    if (binaryPointer) {
        block = qFromLittleEndian<quint32>(pointer.constData());
    } else {
        const QString digits = asciiTrimmed(pointer.constData(), int(pointer.size()));
        if (digits.isEmpty())
            return {};
        bool ok = false;
        block = digits.toLongLong(&ok);
        if (!ok || block < 0)
            damagedRecord(record,
                          QStringLiteral("ссылка на комментарий «%1» не число").arg(digits));
    }
    // Block 0 is the memo file's own header, so it stands for no memo. This comes before the check
    // for the file, so a table whose memos are all empty can be read without one.
    if (block == 0)
        return {};
    if (!memo_) {
        throw StoreError(StoreError::Kind::NotFound,
                         QStringLiteral("Рядом с таблицей %1 нет её файла комментариев (.dbt или "
                                        ".fpt): без него комментарии пропали бы (запись %2).")
                             .arg(name_)
                             .arg(record),
                         StoreError::About::MemoFile);
    }
    // Block 12 with blocks of 512 bytes starts at byte 6144.
    const qint64 at = block * memoBlock_;
    if (at >= memo_->size())
        damagedRecord(record,
                      QStringLiteral("комментарий указывает за конец файла %1").arg(memoName_),
                      StoreError::About::MemoFile);
    memo_->seek(at);
    QByteArray data;
    switch (memoKind_) {
    case MemoKind::Fox: {
        const QByteArray head = memo_->read(8);
        if (head.size() < 8)
            damagedRecord(record, QStringLiteral("комментарий обрывается"),
                          StoreError::About::MemoFile);
        // This length leaves out the 8-byte head, so the entry ends at at + 8 + length.
        const qint64 length = qFromBigEndian<quint32>(head.constData() + 4);
        if (length > MaxMemoBytes || at + 8 + length > memo_->size())
            damagedRecord(record, QStringLiteral("комментарий длиннее файла %1").arg(memoName_),
                          StoreError::About::MemoFile);
        // Pictures and other binary entries are no text for a catalogue.
        if (qFromBigEndian<quint32>(head.constData()) != 1)
            return {};
        data = memo_->read(length);
        break;
    }
    case MemoKind::Dbase4:
    case MemoKind::Dbase3: {
        // Peeking leaves the position at the memo's start, where the dBase III branch begins
        // reading.
        const QByteArray head = memo_->peek(8);
        // The mark on the entry itself picks the layout, not memoKind_, so both kinds share this
        // code.
        if (head.size() == 8 && head.startsWith(QByteArray("\xFF\xFF\x08\x00", 4))) {
            // Here the stored length includes the 8-byte head: 20 means 12 bytes of text, and
            // anything below 8 comes out negative and is refused.
            const qint64 length = qint64(qFromLittleEndian<quint32>(head.constData() + 4)) - 8;
            if (length < 0 || length > MaxMemoBytes || at + 8 + length > memo_->size())
                damagedRecord(record, QStringLiteral("комментарий длиннее файла %1").arg(memoName_),
                              StoreError::About::MemoFile);
            memo_->seek(at + 8);
            data = memo_->read(length);
        } else {
            // dBase III: up to the end mark.
            while (data.size() <= MaxMemoBytes) {
                const QByteArray part = memo_->read(512);
                if (part.isEmpty())
                    break;
                // The end of the file also ends a memo that has no mark.
                const qsizetype end = part.indexOf('\x1A');
                if (end >= 0) {
                    data += part.left(end);
                    break;
                }
                data += part;
            }
            if (data.size() > MaxMemoBytes)
                damagedRecord(record, QStringLiteral("комментарий длиннее мегабайта"),
                              StoreError::About::MemoFile);
        }
        break;
    }
    case MemoKind::None:
        break;
    }
    return decodeText(data, charset_);
}

// Turns one field into text by its column's type. bytes points at the record's deletion flag,
// which is why column offsets start at 1. Fields have no closing zero, so their length always
// comes from the column.
QString SourceTable::valueOf(const Column& column, const char* bytes, qint64 record)
{
    const char* field = bytes + column.offset;
    switch (column.type) {
    case 'C':
    case 'V':
        return trimmedText(decodeText(QByteArrayView(field, column.length), charset_));
    case 'D': {
        const QString digits = asciiTrimmed(field, column.length);
        if (digits.isEmpty() || digits == QLatin1String("00000000"))
            return {};
        const QDate date = QDate::fromString(digits, QStringLiteral("yyyyMMdd"));
        // A date the table holds wrong is left for the import to refuse.
        return date.isValid() ? ShortDate::toText(date) : digits;
    }
    case 'N':
    case 'F':
        return asciiTrimmed(field, column.length);
    case 'L':
        switch (field[0]) {
        case 'T':
        case 't':
        case 'Y':
        case 'y':
            return QStringLiteral("Да");
        case 'F':
        case 'f':
        case 'N':
        case 'n':
            return QStringLiteral("Нет");
        // A blank or a question mark means the value was never set, so the cell stays empty.
        default:
            return {};
        }
    case 'I':
        if (column.length == 4)
            return QString::number(qFromLittleEndian<qint32>(field));
        return {};
    case 'Y':
        if (column.length == 8) {
            // Currency is stored as a whole number of ten-thousandths: 123456 becomes "12.3456".
            const qint64 value = qFromLittleEndian<qint64>(field);
            return QString::number(double(value) / 10000.0, 'f', 4);
        }
        return {};
    case 'T':
        if (column.length == 8) {
            // Two 32-bit numbers: a Julian day and the milliseconds since midnight. 2460385 and
            // 3723000 stand for 15 March 2024, 01:02:03.
            const qint32 day = qFromLittleEndian<qint32>(field);
            const qint32 ms = qFromLittleEndian<qint32>(field + 4);
            if (day == 0)
                return {};
            const QDate date = QDate::fromJulianDay(day);
            return ShortDate::toText(date) + QLatin1Char(' ') +
                   QTime::fromMSecsSinceStartOfDay(ms).toString(QStringLiteral("HH:mm:ss"));
        }
        return {};
    case 'B':
        if (column.length == 8) {
            double value = 0;
            // Copied bytewise because a field may start at any address, aligned for a double or
            // not.
            std::memcpy(&value, field, sizeof value);
            return QString::number(value);
        }
        return memoText(QByteArray(field, column.length), record, false);
    case 'M':
    case 'G':
    case 'P': {
        // Called for G and P as well, so a broken pointer is reported although their text is
        // dropped.
        const QString text = memoText(QByteArray(field, column.length), record, column.length == 4);
        return column.type == 'M' ? text : QString();
    }
    default:
        return trimmedText(decodeText(QByteArrayView(field, column.length), charset_));
    }
}

QStringList SourceTable::columns() const
{
    QStringList names;
    for (const Column& column : columns_)
        names << column.name;
    return names;
}

qint64 SourceTable::consumed() const
{
    // Counts records handed out or skipped, not the chunk read ahead, so progress moves evenly.
    return headerLength_ + nextRecord_ * recordLength_;
}

bool SourceTable::next(QStringList& values, qint64& number)
{
    while (nextRecord_ < count_) {
        // True on the first call, as both numbers start at 0, and again whenever the chunk is used
        // up. With 300 records the chunks hold 256 and 44.
        if (nextRecord_ >= chunkFirst_ + chunkCount_) {
            chunkFirst_ = nextRecord_;
            chunkCount_ = std::min(RecordsPerChunk, count_ - nextRecord_);
            file_.seek(headerLength_ + chunkFirst_ * recordLength_);
            chunk_ = file_.read(chunkCount_ * recordLength_);
            if (chunk_.size() != chunkCount_ * recordLength_)
                damagedRecord(nextRecord_ + 1, QStringLiteral("запись не читается"));
        }
        const char* record = chunk_.constData() + (nextRecord_ - chunkFirst_) * recordLength_;
        // Advanced before the flag is looked at, so deleted records keep their numbers and the
        // loop always moves on.
        number = ++nextRecord_;
        if (record[0] == '*')
            continue; // deleted
        // Any other byte here suggests that the records are out of step with the record length.
        if (record[0] != ' ')
            damagedRecord(number, QStringLiteral("запись начинается не с пометки удаления"));
        values.clear();
        for (const Column& column : columns_)
            values << valueOf(column, record, number);
        return true;
    }
    return false;
}

} // namespace korvel::import
