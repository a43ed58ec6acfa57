// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/import/CsvReader.h"

#include <QBuffer>
#include <QIODevice>
#include <algorithm>
#include <map>
#include <vector>

#include "store/engine/StoreError.h"

namespace korvel::import {

namespace {

// Splits a byte stream into CSV records and works out which separator a file uses. Bytes come from
// the device in chunks of 64 KiB through fill(); peek() and take() see them one at a time,
// takePlain() copies runs of ordinary text, and next() acts on the bytes left between runs. The
// position, line number and byte count live in the reader and carry over from one record to the
// next. guessSeparator() runs the same reader over a sample once per candidate and compares the
// field counts.
constexpr qint64 ChunkBytes = qint64(1) << 16;

} // namespace

CsvReader::CsvReader(QIODevice& device, const QString& fileName, char separator)
    : device_(device), fileName_(fileName), separator_(separator)
{
}

// Replaces the whole buffer, so it may be called only when every byte in it has been used; peek()
// sees to that. An empty read sets end_, after which the device is not asked again.
bool CsvReader::fill()
{
    if (end_)
        return false;
    buffer_ = device_.read(ChunkBytes);
    at_ = 0;
    if (buffer_.isEmpty()) {
        end_ = true;
        return false;
    }
    return true;
}

int CsvReader::peek()
{
    if (at_ >= buffer_.size() && !fill())
        return -1;
    // The unsigned cast keeps bytes in 0..255; as a signed char, 0xFF would become -1 and read as
    // the end of the file.
    return static_cast<unsigned char>(buffer_[at_]);
}

int CsvReader::take()
{
    const int c = peek();
    if (c >= 0) {
        ++at_;
        ++consumed_;
    }
    return c;
}

void CsvReader::takePlain(QByteArray& field, qsizetype& recordBytes, bool quoted)
{
    const char* data = buffer_.constData();
    // Stops the run at the record limit. With 1048570 bytes counted, at most 6 more are taken
    // here, and the next take() in next() brings the count to 1048577, which throws.
    const qsizetype end = std::min(buffer_.size(), at_ + (MaxRecordBytes - recordBytes));
    qsizetype i = at_;
    while (i < end) {
        const char c = data[i];
        if (c == '\0' || c == '"' || c == '\n' || c == '\r' || (!quoted && c == separator_))
            break;
        ++i;
    }
    const qsizetype run = i - at_;
    if (run == 0)
        return;
    field.append(data + at_, run);
    recordBytes += run;
    consumed_ += run;
    at_ = i;
}

void CsvReader::fail(const QString& what, qint64 line) const
{
    throw StoreError(StoreError::Kind::Damaged,
                     QStringLiteral("Файл %1 не читается как таблица: %2 (строка %3).")
                         .arg(fileName_, what)
                         .arg(line));
}

bool CsvReader::next(CsvRecord& record)
{
    record.fields.clear();
    // Kept from the start of the record, since line_ moves on when a quoted field spans lines.
    record.line = line_;
    if (peek() < 0)
        return false;
    qsizetype recordBytes = 0;
    QByteArray field;
    bool quoted = false; // inside a quoted field
    bool wasQuoted = false;
    qint64 quoteLine = 0;
    for (;;) {
        // Most bytes are plain text: taken a run at a time, the bytes that
        // decide something one by one below.
        takePlain(field, recordBytes, quoted);
        const int c = take();
        if (c == 0)
            fail(QStringLiteral("нулевой байт, такого в тексте не бывает; это не текстовый файл"),
                 line_);
        if (++recordBytes > MaxRecordBytes) {
            fail(quoted ? QStringLiteral("кавычка, открытая в строке %1, не закрыта на протяжении "
                                         "мегабайта")
                              .arg(quoteLine)
                        : QStringLiteral("запись длиннее мегабайта"),
                 record.line);
        }
        if (quoted) {
            if (c < 0)
                fail(QStringLiteral("кавычка, открытая в строке %1, не закрыта до конца файла")
                         .arg(quoteLine),
                     quoteLine);
            if (c == '"') {
                if (peek() == '"') {
                    take();
                    field += '"';
                } else {
                    quoted = false;
                }
                continue;
            }
            // CR LF inside quotes counts as one line: the CR is passed over here and the LF that
            // follows is counted.
            if (c == '\n' || (c == '\r' && peek() != '\n'))
                ++line_;
            field += char(c);
            continue;
        }
        if (c == '"' && field.isEmpty() && !wasQuoted) {
            quoted = true;
            wasQuoted = true;
            quoteLine = line_;
            continue;
        }
        if (c == separator_) {
            record.fields << field;
            field.clear();
            wasQuoted = false;
            continue;
        }
        // The end of the file closes a record as a line end does, so a last line without a break
        // is still returned. After a final break the next call finds no byte and returns false, so
        // "a\n" is one record.
        if (c < 0 || c == '\n' || c == '\r') {
            if (c == '\r' && peek() == '\n')
                take();
            if (c >= 0)
                ++line_;
            record.fields << field;
            return true;
        }
        // A quote inside an unquoted field, or text after a closing quote, is
        // kept as it stands, as spreadsheets read it.
        field += char(c);
    }
}

char guessSeparator(QByteArrayView sample, bool wholeFile)
{
    char best = ',';
    qsizetype bestFields = 1;
    for (const char candidate : {'\t', ';', ','}) {
        QByteArray bytes = sample.toByteArray();
        QBuffer device(&bytes);
        device.open(QIODevice::ReadOnly);
        CsvReader reader(device, QString(), candidate);
        std::vector<qsizetype> fieldCounts;
        try {
            CsvRecord record;
            while (fieldCounts.size() < 50 && reader.next(record))
                fieldCounts.push_back(record.fields.size());
        } catch (const StoreError&) {
            // A sample cut inside a quoted field; what was read still counts.
        }
        // The last record of a sample may be cut short.
        if (!wholeFile && fieldCounts.size() > 1 && reader.consumed() >= bytes.size())
            fieldCounts.pop_back();
        if (fieldCounts.empty())
            continue;
        std::map<qsizetype, int> records; // fields per record -> records
        for (const qsizetype n : fieldCounts)
            ++records[n];
        int agreeing = 0;
        qsizetype fields = 0;
        // The map runs in ascending order and only a larger tally replaces the leader, so when two
        // field counts are equally common the smaller is taken.
        for (const auto& [n, k] : records) {
            if (k > agreeing) {
                agreeing = k;
                fields = n;
            }
        }
        // Most records agree on a count above one.
        if (fields > bestFields && agreeing * 10 >= int(fieldCounts.size()) * 8) {
            best = candidate;
            bestFields = fields;
        }
    }
    return best;
}

} // namespace korvel::import
