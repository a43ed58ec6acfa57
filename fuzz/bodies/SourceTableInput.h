// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// One fuzz input as another program's dBase table to import: the bytes
// before MemoSeparator are t.dbf, the bytes after it its memo file, t.fpt
// when the table says it is FoxPro's and t.dbt otherwise. The reader must
// read every record or refuse with a StoreError, give each record as many
// values as the table has columns, and number records within the file.

#include "FuzzCheck.h"
#include "store/engine/StoreError.h"
#include "store/import/SourceTable.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

namespace korvel::fuzz {

inline const QByteArray SourceMemoSeparator = QByteArrayLiteral("\n--korvel-memo--\n");

inline void sourceTableInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype split = bytes.indexOf(SourceMemoSeparator);
    const QByteArray table = split < 0 ? bytes : bytes.left(split);
    static QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    for (const QString& name : QDir(folder).entryList(QDir::Files))
        QFile::remove(folder + name);
    auto put = [](const QString& path, const QByteArray& content) {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(content);
    };
    put(folder + QStringLiteral("t.dbf"), table);
    if (split >= 0) {
        const auto version = table.isEmpty() ? 0 : std::uint8_t(table[0]);
        const bool fox = version == 0x30 || version == 0x31 || version == 0x32 || version == 0xF5 ||
                         version == 0xFB;
        put(folder + (fox ? QStringLiteral("t.fpt") : QStringLiteral("t.dbt")),
            bytes.mid(split + SourceMemoSeparator.size()));
    }
    try {
        import::SourceTable source(folder + QStringLiteral("t.dbf"), std::nullopt);
        const qsizetype columns = source.columns().size();
        QStringList values;
        qint64 number = 0;
        qint64 last = 0;
        while (source.next(values, number)) {
            KORVEL_FUZZ_CHECK(values.size() == columns, "a record of another width");
            KORVEL_FUZZ_CHECK(number > last, "a record numbered before the last");
            KORVEL_FUZZ_CHECK(source.consumed() <= source.size(), "read past the file's end");
            last = number;
        }
    } catch (const StoreError&) {
        // Refused with a message, as it should be.
    }
}

} // namespace korvel::fuzz
