// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

class QIODevice;

namespace korvel::import {

// One record of a CSV or TSV file: its fields as the file's bytes, quotes
// taken off, and the line it starts on (from 1).
struct CsvRecord
{
    QList<QByteArray> fields;
    qint64 line = 0;
};

// Reads RFC 4180 records one at a time from a device, holding one record at
// a time: a field in double quotes may hold the separator, line breaks and
// doubled quotes; CR LF, LF and CR all end a record. The bytes are parsed
// before they are decoded, which is sound for UTF-8 and the single-byte code
// pages alike. Malformed input (a quote never closed, a NUL byte, a record
// longer than MaxRecordBytes) throws StoreError naming the file and the line.
class CsvReader
{
public:
    static constexpr qsizetype MaxRecordBytes = qsizetype(1) << 20;

    CsvReader(QIODevice& device, const QString& fileName, char separator);

    // The next record; false at the end of the file.
    bool next(CsvRecord& record);
    // Bytes read so far, for progress.
    qint64 consumed() const { return consumed_; }

private:
    int peek();
    int take();
    // Appends to field the bytes of the buffer up to the next one that means
    // something (a quote, a line end, a NUL, outside quotes the separator),
    // counting them into recordBytes no further than MaxRecordBytes.
    void takePlain(QByteArray& field, qsizetype& recordBytes, bool quoted);
    bool fill();
    [[noreturn]] void fail(const QString& what, qint64 line) const;

    QIODevice& device_;
    QString fileName_;
    char separator_;
    QByteArray buffer_;
    qsizetype at_ = 0;
    qint64 consumed_ = 0;
    qint64 line_ = 1;
    bool end_ = false;
};

// The separator the first records use: a tab, a semicolon (what a spreadsheet
// in a Russian locale writes) or a comma, whichever splits the sample's
// records into the same number of fields, the most of them; a comma when
// none does. wholeFile: the sample is the whole file, its last record complete.
char guessSeparator(QByteArrayView sample, bool wholeFile);

} // namespace korvel::import
