#include "store/engine/TableData.h"

#include "store/engine/DamagedFile.h"
#include "store/engine/DbfLayout.h"
#include "store/engine/FileSystem.h"
#include "store/engine/ShortDate.h"
#include "store/engine/TextCodec.h"

#include <algorithm>

namespace korvel {

std::optional<QDate> parseStoredDate(QByteArrayView bytes)
{
    if (bytes.size() != dbf::DateLength)
        return std::nullopt;
    int parts[3] = {0, 0, 0};
    const int widths[3] = {4, 2, 2};
    int at = 0;
    for (int p = 0; p < 3; ++p) {
        for (int i = 0; i < widths[p]; ++i, ++at) {
            const char c = bytes[at];
            if (c < '0' || c > '9')
                return std::nullopt;
            parts[p] = parts[p] * 10 + (c - '0');
        }
    }
    const QDate date(parts[0], parts[1], parts[2]);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

const TextCodec& codecForTable(std::uint8_t languageDriver, QByteArrayView records)
{
    if (const TextCodec* codec = TextCodec::forLanguageDriver(languageDriver))
        return *codec;
    return TextCodec::guessCyrillic(records.data(), records.size());
}

std::shared_ptr<const TableData> TableData::load(const FileSystem& files, const QString& path)
{
    auto data = std::make_shared<TableData>();
    data->path_ = path;
    if (files.isDirectory(path))
        fileerrors::isFolder(path);
    if (!files.exists(path))
        fileerrors::notFound(path);
    data->file_ = files.read(path, 0, -1);
    const qint64 size = data->file_.size();
    data->header_ = DbfHeader::parse(data->file_, path, size);
    const DbfHeader& header = data->header_;
    const QByteArray records = QByteArray::fromRawData(
        data->file_.constData() + header.headerLength, size - header.headerLength);
    data->count_ = header.reconcileCount(records, size, path);
    data->codec_ = &codecForTable(header.languageDriver,
                                  QByteArrayView(records).first(qMin<qint64>(
                                      records.size(), data->count_ * header.recordLength)));

    data->live_.reserve(size_t(data->count_));
    for (qint64 r = 0; r < data->count_; ++r) {
        if (*data->record(r) != dbf::DeletedFlag)
            data->live_.push_back(std::uint32_t(r));
    }
    data->loadMemo(files);
    return data;
}

void TableData::loadMemo(const FileSystem& files)
{
    memoSlot_.assign(header_.fields.size(), -1);
    for (size_t f = 0; f < header_.fields.size(); ++f) {
        if (header_.fields[f].type == dbf::TypeMemo)
            memoSlot_[f] = memoFields_++;
    }
    if (memoFields_ == 0)
        return;
    spans_.assign(size_t(count_ * memoFields_), MemoSpan{});
    memoPath_ = MemoFile::find(files, path_);
    // Without its memo file a table still lists; its comments read as empty.
    if (!memoPath_.isEmpty())
        memo_ = files.read(memoPath_, 0, -1);
    const int blockSize =
        memoPath_.isEmpty() ? dbf::MemoBlockSize : MemoFile::blockSize(memo_, memoPath_);
    memoBlockSize_ = blockSize;

    for (std::uint32_t r : live_) {
        for (size_t f = 0; f < header_.fields.size(); ++f) {
            if (memoSlot_[f] < 0)
                continue;
            const QByteArrayView pointer = trimmed(r, int(f));
            const QByteArrayView digits = pointer.trimmed();
            if (digits.isEmpty())
                continue;
            bool ok = false;
            const qulonglong block = digits.toULongLong(&ok);
            if (!ok || block > 0xFFFFFFFFu) {
                damagedFile(path_, atRecord(r + 1),
                            QStringLiteral("поле %1 хранит «%2» вместо номера блока примечаний")
                                .arg(header_.fields[f].name,
                                     QString::fromLatin1(digits.data(), digits.size())));
            }
            if (block != 0 && memoPath_.isEmpty())
                missingMemo_ = MemoFile::pathFor(path_);
            if (block == 0 || memoPath_.isEmpty())
                continue;
            spans_[size_t(r) * memoFields_ + memoSlot_[f]] =
                MemoFile::locate(memo_, blockSize, std::uint32_t(block), memoPath_, r);
        }
    }
}

QByteArrayView TableData::trimmed(qint64 record, int field) const
{
    const DbfField& f = header_.fields[size_t(field)];
    const char* start = this->record(record) + f.offset;
    qsizetype length = f.length;
    while (length > 0 && (start[length - 1] == ' ' || start[length - 1] == '\0'))
        --length;
    return QByteArrayView(start, length);
}

QString TableData::memoText(qint64 record, int field) const
{
    const MemoSpan span = spans_[size_t(record) * memoFields_ + memoSlot_[size_t(field)]];
    return MemoFile::fromStored(codec_->decode(memo_.constData() + span.offset, span.length));
}

void TableData::checkMemoBlocksOwnedOnce() const
{
    if (memoFields_ == 0 || memoPath_.isEmpty())
        return;
    struct Extent
    {
        qint64 start;
        qint64 end;
        qint64 record;
    };
    std::vector<Extent> extents;
    for (std::uint32_t r : live_) {
        for (int m = 0; m < memoFields_; ++m) {
            const MemoSpan span = spans_[size_t(r) * memoFields_ + m];
            if (span.offset == 0)
                continue; // no memo
            const qint64 start = qint64(span.offset) / memoBlockSize_ * memoBlockSize_;
            extents.push_back({start, qMax(qint64(span.offset) + span.length, start + 1), r});
        }
    }
    std::sort(extents.begin(), extents.end(),
              [](const Extent& a, const Extent& b) { return a.start < b.start; });
    for (size_t i = 1; i < extents.size(); ++i) {
        if (extents[i].start < extents[i - 1].end) {
            damagedFile(memoPath_, atOffset(extents[i].start),
                        QStringLiteral("записи %1 и %2 ссылаются на одни и те же блоки примечаний; "
                                       "возможно, это файл примечаний другой таблицы")
                            .arg(qMin(extents[i].record, extents[i - 1].record) + 1)
                            .arg(qMax(extents[i].record, extents[i - 1].record) + 1));
        }
    }
}

QString TableData::text(qint64 record, int field) const
{
    const DbfField& f = header_.fields[size_t(field)];
    switch (f.type) {
    case dbf::TypeMemo:
        return memoText(record, field);
    case dbf::TypeDate: {
        const auto date = parseStoredDate(trimmed(record, field));
        return date ? ShortDate::toText(*date) : QString();
    }
    case dbf::TypeChar: {
        const QByteArrayView bytes = trimmed(record, field);
        return codec_->decode(bytes.data(), bytes.size());
    }
    default: {
        const QByteArrayView bytes = trimmed(record, field).trimmed();
        return codec_->decode(bytes.data(), bytes.size());
    }
    }
}

std::optional<qint64> TableData::day(qint64 record, int field) const
{
    const auto date = parseStoredDate(trimmed(record, field));
    if (!date)
        return std::nullopt;
    return date->toJulianDay();
}

SqlValue TableData::value(qint64 record, int field) const
{
    if (header_.fields[size_t(field)].type == dbf::TypeDate) {
        const auto date = parseStoredDate(trimmed(record, field));
        return date ? SqlValue::ofDate(*date) : SqlValue::null();
    }
    return SqlValue::ofText(text(record, field));
}

} // namespace korvel
