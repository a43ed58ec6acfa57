// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/engine/ResultSet.h"

#include "store/engine/CaseFold.h"
#include "store/engine/DbfLayout.h"
#include "store/engine/Pieces.h"
#include "store/engine/TextCodec.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>

namespace korvel {

namespace {

// The first sixteen folded bytes of one text field of every record of a table
// version, kept side by side so that quick search walks a few megabytes
// instead of every record. A version never changes, so its prefixes are made
// once, when it is first searched, and serve every view of it.
struct FoldedPrefixes
{
    static constexpr qsizetype Width = 16;
    static constexpr uchar BlankText = 0x80; // the text is empty once trimmed as text
    struct Head
    {
        quint64 low = 0;
        quint64 high = 0;
    };

    std::vector<Head> bytes;    // the folded bytes, zero after the text's end
    std::vector<uchar> lengths; // the bytes kept (up to Width) | BlankText
};

FoldedPrefixes::Head packed(const uchar* fold, QByteArrayView text)
{
    uchar folded[FoldedPrefixes::Width] = {};
    const qsizetype kept = qMin(text.size(), FoldedPrefixes::Width);
    for (qsizetype i = 0; i < kept; ++i)
        folded[i] = fold[uchar(text[i])];
    FoldedPrefixes::Head head;
    std::memcpy(&head.low, folded, 8);
    std::memcpy(&head.high, folded + 8, 8);
    return head;
}

const uchar* identityFold()
{
    static const auto table = [] {
        std::array<uchar, 256> bytes{};
        for (int b = 0; b < 256; ++b)
            bytes[size_t(b)] = uchar(b);
        return bytes;
    }();
    return table.data();
}

quint64 maskOf(qsizetype bytes)
{
    if (bytes <= 0)
        return 0;
    return bytes >= 8 ? ~quint64(0) : (quint64(1) << (8 * bytes)) - 1;
}

std::shared_ptr<const FoldedPrefixes> foldedPrefixes(const std::shared_ptr<const TableData>& table,
                                                     int field, const uchar* fold)
{
    // The last version searched: the grid searches one table at a time.
    static std::mutex guard;
    static std::weak_ptr<const TableData> lastTable;
    static int lastField = -1;
    static std::shared_ptr<const FoldedPrefixes> last;
    const std::lock_guard<std::mutex> lock(guard);
    if (last && lastField == field && lastTable.lock() == table)
        return last;

    bool spaceByte[256];
    for (int b = 0; b < 256; ++b) {
        const char byte = char(b);
        const QString one = table->codec().decode(&byte, 1);
        spaceByte[b] = !one.isEmpty() && one.at(0).isSpace();
    }
    auto made = std::make_shared<FoldedPrefixes>();
    const qint64 count = table->recordCount();
    made->bytes.resize(size_t(count));
    made->lengths.resize(size_t(count));
    // The records lie far apart in memory: several processors read them.
    const auto fill = [&](qint64 from, qint64 to) {
        for (qint64 r = from; r < to; ++r) {
            const QByteArrayView text = table->trimmed(r, field);
            uchar length = uchar(qMin(text.size(), FoldedPrefixes::Width));
            // QString's trim drops more than blanks and NULs: a title of tabs
            // or other white space counts as empty too.
            if (text.isEmpty() ||
                (spaceByte[uchar(text[0])] && table->text(r, field).trimmed().isEmpty()))
                length |= FoldedPrefixes::BlankText;
            made->bytes[size_t(r)] = packed(fold, text);
            made->lengths[size_t(r)] = length;
        }
    };
    pieces::run(size_t(count), pieces::countFor(size_t(count), 8192),
                [&](size_t, size_t first, size_t last) { fill(qint64(first), qint64(last)); });
    lastTable = table;
    lastField = field;
    last = made;
    return last;
}

} // namespace

ResultSet::ResultSet(std::shared_ptr<const TableData> table, std::vector<int> fields,
                     std::vector<std::uint32_t> records)
    : table_(std::move(table)), fields_(std::move(fields)), records_(std::move(records))
{
    for (int field : fields_)
        names_.push_back(table_->header().fields[size_t(field)].name);
}

ResultSet::ResultSet(QString column, QString value)
    : names_{std::move(column)}, constant_(std::move(value))
{
}

int ResultSet::rowCount() const
{
    return constant_ ? 1 : int(records_.size());
}

int ResultSet::columnIndex(const QString& name) const
{
    for (size_t i = 0; i < names_.size(); ++i) {
        if (names_[i].compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

QString ResultSet::value(int row, int column) const
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return {};
    if (constant_)
        return *constant_;
    return table_->text(records_[size_t(row)], fields_[size_t(column)]);
}

std::shared_ptr<const void> ResultSet::prefixesOf(int field, const CaseFold& fold) const
{
    // Each byte's folded form, as fold() gives it for the one character.
    uchar folding[256];
    for (int b = 0; b < 256; ++b) {
        const char byte = char(b);
        const std::optional<QByteArray> one = fold.fold(table_->codec().decode(&byte, 1));
        folding[b] = one && one->size() == 1 ? uchar(one->at(0)) : uchar(b);
    }
    // This view's rows in their order, so that a search reads straight through.
    {
        const MutexLock lock(searchGuard_);
        if (!searchPrefixes_ || searchField_ != field) {
            const auto byRecord = foldedPrefixes(table_, field, folding);
            auto byRow = std::make_shared<FoldedPrefixes>();
            byRow->bytes.resize(records_.size());
            byRow->lengths.resize(records_.size());
            for (size_t row = 0; row < records_.size(); ++row) {
                byRow->bytes[row] = byRecord->bytes[records_[row]];
                byRow->lengths[row] = byRecord->lengths[records_[row]];
            }
            searchPrefixes_ = std::move(byRow);
            searchField_ = field;
            lastWanted_.clear();
            lastFound_ = -1;
        }
        return searchPrefixes_;
    }
}

void ResultSet::prepareFindPrefix(int column) const
{
    if (constant_ || column < 0 || column >= columnCount())
        return;
    const int field = fields_[size_t(column)];
    if (table_->header().fields[size_t(field)].type == dbf::TypeChar)
        prefixesOf(field, CaseFold::of(table_->codec()));
}

int ResultSet::findPrefix(int column, const QString& prefix) const
{
    if (column < 0 || column >= columnCount())
        return -1;
    const bool chars =
        !constant_ &&
        table_->header().fields[size_t(fields_[size_t(column)])].type == dbf::TypeChar;
    if (!chars) {
        const QString wanted = CaseFold::foldText(prefix);
        for (int row = 0; row < rowCount(); ++row) {
            const QString text = value(row, column);
            if (prefix.isEmpty() ? text.trimmed().isEmpty()
                                 : CaseFold::foldText(text).startsWith(wanted))
                return row;
        }
        return -1;
    }
    const CaseFold& fold = CaseFold::of(table_->codec());
    const std::optional<QByteArray> wanted = fold.fold(prefix);
    if (!wanted)
        return -1;
    const int field = fields_[size_t(column)];
    const std::shared_ptr<const void> prefixes = prefixesOf(field, fold);
    // A text typed on from the last one searched here is first matched at or
    // after the last one's row: no row before it starts with the shorter text.
    size_t from = 0;
    {
        const MutexLock lock(searchGuard_);
        if (searchField_ == field && !lastWanted_.isEmpty() && wanted->startsWith(lastWanted_)) {
            if (lastFound_ < 0)
                return -1;
            from = size_t(lastFound_);
        }
    }
    const int found = scanPrefixes(prefixes.get(), from, *wanted, field, fold);
    const MutexLock lock(searchGuard_);
    lastWanted_ = *wanted;
    lastFound_ = found;
    return found;
}

int ResultSet::scanPrefixes(const void* kept, size_t from, const QByteArray& wanted, int field,
                            const CaseFold& fold) const
{
    const auto& prefixes = *static_cast<const FoldedPrefixes*>(kept);
    const FoldedPrefixes::Head* bytes = prefixes.bytes.data();
    const uchar* lengths = prefixes.lengths.data();
    if (wanted.isEmpty()) {
        for (size_t row = from; row < records_.size(); ++row) {
            if (lengths[row] & FoldedPrefixes::BlankText)
                return int(row);
        }
        return -1;
    }
    const qsizetype head = qMin(wanted.size(), FoldedPrefixes::Width);
    const FoldedPrefixes::Head want = packed(identityFold(), wanted.first(head));
    const quint64 lowMask = maskOf(head);
    const quint64 highMask = maskOf(head - 8);
    const bool longer = wanted.size() > FoldedPrefixes::Width;
    for (size_t row = from; row < records_.size(); ++row) {
        if ((bytes[row].low & lowMask) != want.low || (lengths[row] & 0x7F) < head)
            continue;
        if (head > 8 && (bytes[row].high & highMask) != want.high)
            continue;
        if (!longer || fold.startsWith(table_->trimmed(records_[row], field), wanted))
            return int(row);
    }
    return -1;
}

} // namespace korvel
