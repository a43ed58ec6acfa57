// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/engine/Journal.h"

#include "store/engine/FileSystem.h"
#include "store/engine/StoreError.h"

#include <QtEndian>

namespace korvel {

namespace {

// The layout, all numbers little-endian:
//   8 bytes  "KORVELJ1"
//   4 bytes  the number of ranges
//   per range: 8 bytes offset in the table file, 4 bytes length, the bytes
//   8 bytes  FNV-1a hash of everything before it
// A journal whose hash does not match was cut short while it was written,
// before the table was touched.
constexpr char Magic[] = "KORVELJ1";
constexpr qsizetype MagicLength = 8;
constexpr qsizetype HashLength = 8;

quint64 hashOf(QByteArrayView bytes)
{
    quint64 hash = 14695981039346656037ULL;
    for (const char c : bytes) {
        hash ^= quint64(uchar(c));
        hash *= 1099511628211ULL;
    }
    return hash;
}

template <typename T> void append(QByteArray& into, T value)
{
    char bytes[sizeof(T)];
    qToLittleEndian<T>(value, bytes);
    into.append(bytes, sizeof(T));
}

QByteArray compose(const std::vector<Journal::Range>& ranges)
{
    qsizetype size = MagicLength + 4 + HashLength;
    for (const Journal::Range& range : ranges)
        size += 12 + range.bytes.size();
    QByteArray bytes;
    bytes.reserve(size);
    bytes.append(Magic, MagicLength);
    append<quint32>(bytes, quint32(ranges.size()));
    for (const Journal::Range& range : ranges) {
        append<quint64>(bytes, quint64(range.offset));
        append<quint32>(bytes, quint32(range.bytes.size()));
        bytes += range.bytes;
    }
    append<quint64>(bytes, hashOf(bytes));
    return bytes;
}

// The ranges of a whole journal; false for one cut short or not a journal.
bool parse(const QByteArray& bytes, std::vector<Journal::Range>& ranges)
{
    if (bytes.size() < MagicLength + 4 + HashLength ||
        QByteArrayView(bytes).first(MagicLength) != QByteArrayView(Magic, MagicLength))
        return false;
    const qsizetype body = bytes.size() - HashLength;
    if (qFromLittleEndian<quint64>(bytes.constData() + body) !=
        hashOf(QByteArrayView(bytes).first(body)))
        return false;
    const quint32 count = qFromLittleEndian<quint32>(bytes.constData() + MagicLength);
    qsizetype at = MagicLength + 4;
    for (quint32 i = 0; i < count; ++i) {
        if (body - at < 12)
            return false;
        const auto offset = qint64(qFromLittleEndian<quint64>(bytes.constData() + at));
        const auto length = qsizetype(qFromLittleEndian<quint32>(bytes.constData() + at + 8));
        at += 12;
        if (offset < 0 || body - at < length)
            return false;
        ranges.push_back({offset, bytes.mid(at, length)});
        at += length;
    }
    return at == body;
}

} // namespace

QString Journal::pathFor(const QString& tablePath)
{
    return tablePath + QStringLiteral("-journal");
}

bool Journal::isJournalName(const QString& fileName)
{
    return fileName.endsWith(QLatin1String("-journal"));
}

Journal::Journal(FileSystem& files, const QString& tablePath, const std::vector<Range>& ranges)
    : files_(files), tablePath_(tablePath)
{
    files.create(pathFor(tablePath), compose(ranges));
}

Journal::~Journal()
{
    if (finished_)
        return;
    try {
        rollBack(files_, tablePath_);
    } catch (const StoreError&) {
        // The journal stays; the next statement on the table puts the bytes back.
    }
}

void Journal::finish()
{
    files_.remove(pathFor(tablePath_));
    finished_ = true;
}

void Journal::rollBack(FileSystem& files, const QString& tablePath)
{
    const QString path = pathFor(tablePath);
    if (!files.exists(path))
        return;
    try {
        std::vector<Range> ranges;
        if (parse(files.read(path, 0, -1), ranges)) {
            for (const Range& range : ranges)
                files.write(tablePath, range.offset, range.bytes);
            files.sync(tablePath);
        }
        files.remove(path);
    } catch (const StoreError& error) {
        throw StoreError(error.kind(),
                         QStringLiteral("Запись в таблицу %1 была прервана, и её прежнее "
                                        "содержимое осталось в файле %2; вернуть его не "
                                        "удалось. %3")
                             .arg(fileerrors::displayName(tablePath), fileerrors::displayName(path),
                                  error.text()));
    }
}

} // namespace korvel
