// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <cstdint>
#include <vector>

namespace korvel {

struct DbfField
{
    QString name; // upper case as stored
    char type = 'C';
    int length = 0;
    int decimals = 0;
    int offset = 0; // within the record, after the deletion flag
};

// The header of a table file: what the file says about itself, checked.
struct DbfHeader
{
    std::uint8_t version = 0;
    std::uint8_t languageDriver = 0;
    qint64 storedCount = 0; // the count the header holds
    int headerLength = 0;
    int recordLength = 0;
    std::vector<DbfField> fields;

    // Case-insensitive; -1 when absent. A name the header holds twice throws
    // StoreError (refused): the table reads by position, a statement naming it cannot.
    int fieldIndex(const QString& name) const;
    bool hasMemo() const;
    qint64 recordOffset(qint64 record) const { return headerLength + record * recordLength; }

    // Reads and checks the header at the start of bytes (the file's first
    // headerLength bytes or more); a damaged or foreign header throws StoreError.
    static int lengthFrom(const QByteArray& first32, const QString& path, qint64 fileSize);
    static DbfHeader parse(const QByteArray& bytes, const QString& path, qint64 fileSize);

    // How many records the file really holds: the header's count, or more when
    // whole records follow it (a writer stopped before updating the count).
    // A count the file is too short for is damage.
    qint64 reconcileCount(const QByteArray& records, qint64 fileSize, const QString& path) const;

    // A new header for these fields, terminator included, dated today.
    static QByteArray compose(std::uint8_t version, std::uint8_t languageDriver,
                              const std::vector<DbfField>& fields, qint64 count,
                              const QDate& today);
    // The first 8 bytes (version, date of last update, record count) for a rewrite.
    static QByteArray composeCounter(std::uint8_t version, qint64 count, const QDate& today);
};

} // namespace korvel
