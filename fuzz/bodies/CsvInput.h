// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// One fuzz input as a CSV file to import. The reader must read every record
// or refuse with a StoreError; no field is longer than a record may be; the
// records written back in RFC 4180 read back as the same fields; and the
// file read as a source gives every row as many values as it has columns,
// with line numbers that only grow.

#include "FuzzCheck.h"
#include "store/CatalogueExport.h"
#include "store/engine/StoreError.h"
#include "store/import/CsvReader.h"
#include "store/import/ImportSource.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace korvel::fuzz {

namespace csv_input {

using Records = QList<QList<QByteArray>>;

inline std::optional<Records> read(QByteArray bytes, char separator)
{
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    import::CsvReader reader(device, QStringLiteral("f.csv"), separator);
    Records records;
    qint64 line = 0;
    try {
        import::CsvRecord record;
        while (reader.next(record)) {
            KORVEL_FUZZ_CHECK(record.line > line, "a record starts on an earlier line");
            line = record.line;
            for (const QByteArray& field : record.fields)
                KORVEL_FUZZ_CHECK(field.size() <= import::CsvReader::MaxRecordBytes,
                                  "a field longer than a record may be");
            records << record.fields;
        }
    } catch (const StoreError&) {
        return std::nullopt;
    }
    return records;
}

// The records as RFC 4180 text again, each byte as one Latin-1 letter.
inline QByteArray written(const Records& records, char separator)
{
    QByteArray bytes;
    for (const QList<QByteArray>& fields : records) {
        for (qsizetype i = 0; i < fields.size(); ++i) {
            if (i > 0)
                bytes += separator;
            const QByteArray& field = fields[i];
            if (field.contains(separator) || field.contains('"') || field.contains('\n') ||
                field.contains('\r') || (i == 0 && fields.size() == 1 && field.isEmpty())) {
                bytes += '"' + QByteArray(field).replace("\"", "\"\"") + '"';
            } else {
                bytes += field;
            }
        }
        bytes += "\r\n";
    }
    return bytes;
}

} // namespace csv_input

inline void csvInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const char separator = import::guessSeparator(bytes, true);
    KORVEL_FUZZ_CHECK(separator == ',' || separator == ';' || separator == '\t',
                      "an unknown separator");
    if (const auto records = csv_input::read(bytes, separator)) {
        const auto again = csv_input::read(csv_input::written(*records, separator), separator);
        KORVEL_FUZZ_CHECK(again.has_value(), "records written back do not read");
        KORVEL_FUZZ_CHECK(*again == *records, "records written back read otherwise");
    }

    static QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/f.csv");
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return;
        file.write(bytes);
    }
    try {
        const auto source = import::openImportSource(path);
        const qsizetype columns = source->columns().size();
        import::SourceRow row;
        qint64 number = 0;
        while (source->next(row)) {
            KORVEL_FUZZ_CHECK(row.values.size() == columns, "a row of another width");
            KORVEL_FUZZ_CHECK(row.number > number, "a row numbered before the last");
            number = row.number;
        }
    } catch (const StoreError&) {
        // Refused with a message, as it should be.
    }
}

} // namespace korvel::fuzz
