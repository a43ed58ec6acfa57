// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/engine/Collation.h"

#include "store/engine/Pieces.h"
#include "store/engine/TextCodec.h"

#include <QHash>
#include <QLocale>
#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace korvel {

QCollator catalogueCollator()
{
    QLocale locale;
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::Russian, QLocale::Russia);
    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseSensitive);
    return collator;
}

namespace {

// Key bytes: 1..NotSimple-1 a primary weight, End after the last character
// when every character had one, NotSimple in place of the first that had not.
constexpr std::uint8_t End = 0;
constexpr std::uint8_t NotSimple = 0xFF;

// The characters whose weights are read from the collator: the blank, the
// digits and the Latin and Russian letters. Under the Russian and English
// collations each has one primary weight of its own and forms no contraction
// with another of them; other languages join or reorder letters (ch, aa, ä),
// so they are left to the collator.
QString simpleCharacters()
{
    QString chars = QStringLiteral(" ");
    for (char16_t c = u'0'; c <= u'9'; ++c)
        chars += QChar(c);
    for (char16_t c = u'A'; c <= u'Z'; ++c) {
        chars += QChar(c);
        chars += QChar(char16_t(c + 0x20));
    }
    for (char16_t c = 0x0410; c <= 0x044F; ++c)
        chars += QChar(c);
    chars += QChar(0x0401);
    chars += QChar(0x0451);
    return chars;
}

// The punctuation of real titles ("Мастер: часть 2", "Disc #3", "(2005)",
// quotes of both kinds). A collation that weighs punctuation (as ICU's do)
// gives each of them a primary weight below the digits; one that skips it at
// first (glibc's) fails the checks, and then only the characters above have
// weights.
QString punctuation()
{
    return QString::fromUtf8("!\"#%&'()*+,-./:;?@[]_{}«»–—“”„");
}
using ByteWeights = std::array<std::uint8_t, 256>; // 0: not simple

// The primary weight of each simple character as a small number, read from
// the collator: x weighs less than y when "xб" sorts before "yа", the same
// when neither does. Empty when the collator does not behave so throughout.
std::optional<std::map<char16_t, std::uint8_t>> readWeights(const QCollator& collator,
                                                            const QString& chars)
{
    const qsizetype n = chars.size();
    std::vector<char> less(size_t(n * n));
    const auto at = [&](qsizetype x, qsizetype y) -> char& { return less[size_t(x * n + y)]; };
    // Sort keys compare as the collator does: two keys for each character
    // instead of a collator comparison for each pair.
    std::vector<QCollatorSortKey> beforeB, beforeA;
    for (qsizetype x = 0; x < n; ++x) {
        beforeB.push_back(collator.sortKey(QString(chars[x]) + u'б'));
        beforeA.push_back(collator.sortKey(QString(chars[x]) + u'а'));
    }
    for (qsizetype x = 0; x < n; ++x)
        for (qsizetype y = 0; y < n; ++y)
            at(x, y) = char(x != y && beforeB[size_t(x)].compare(beforeA[size_t(y)]) < 0);
    std::vector<int> below(size_t(n), 0);
    for (qsizetype x = 0; x < n; ++x)
        for (qsizetype y = 0; y < n; ++y)
            below[size_t(x)] += at(y, x);
    const QString a(u'а');
    for (qsizetype x = 0; x < n; ++x) {
        for (qsizetype y = 0; y < n; ++y) {
            const int bx = below[size_t(x)], by = below[size_t(y)];
            if (bool(at(x, y)) != (bx < by) || (bx == by && at(y, x)))
                return std::nullopt;
        }
        // Each has a primary weight: it lengthens a word, and before а it
        // decides by itself.
        const QString c(chars[x]);
        if (collator.compare(a, a + c) >= 0)
            return std::nullopt;
        const int expected = below[size_t(x)] < below[size_t(chars.indexOf(a))] ? -1 : 1;
        if ((collator.compare(c + a, a) < 0 ? -1 : 1) != expected)
            return std::nullopt;
    }
    // Equal weights are numbered alike, from 1 in ascending order.
    std::vector<int> levels(below);
    std::sort(levels.begin(), levels.end());
    levels.erase(std::unique(levels.begin(), levels.end()), levels.end());
    if (levels.size() >= NotSimple)
        return std::nullopt;
    std::map<char16_t, std::uint8_t> weights;
    for (qsizetype x = 0; x < n; ++x)
        weights[chars[x].unicode()] =
            std::uint8_t(1 + (std::lower_bound(levels.begin(), levels.end(), below[size_t(x)]) -
                              levels.begin()));
    return weights;
}

// The weights of a code page's bytes under a collator; null when the
// collator's language is not one whose letters are known to be simple.
const ByteWeights* byteWeights(const TextCodec& codec, const QCollator& collator)
{
    const QLocale locale = collator.locale();
    if (locale.language() != QLocale::Russian && locale.language() != QLocale::English)
        return nullptr;
    static std::mutex mutex;
    static std::map<QString, std::optional<std::map<char16_t, std::uint8_t>>> weightsOfLocale;
    static std::map<std::pair<QString, const TextCodec*>, std::unique_ptr<ByteWeights>> made;
    const std::lock_guard lock(mutex);
    const QString name = locale.bcp47Name();
    auto& slot = made[{name, &codec}];
    if (!slot) {
        auto found = weightsOfLocale.find(name);
        if (found == weightsOfLocale.end()) {
            auto weights = readWeights(collator, simpleCharacters() + punctuation());
            if (!weights)
                weights = readWeights(collator, simpleCharacters());
            found = weightsOfLocale.emplace(name, std::move(weights)).first;
        }
        auto table = std::make_unique<ByteWeights>();
        table->fill(0);
        if (found->second) {
            for (int byte = 0; byte < 256; ++byte) {
                const char c = char(byte);
                const QString text = codec.decode(&c, 1);
                if (text.size() != 1)
                    continue;
                const auto weight = found->second->find(text[0].unicode());
                if (weight != found->second->end())
                    (*table)[size_t(byte)] = weight->second;
            }
        }
        slot = std::move(table);
    }
    return slot.get();
}

// -1 or 1 when the keys decide the order, 0 when only the collator can.
int keyOrder(const std::uint8_t* a, size_t na, const std::uint8_t* b, size_t nb)
{
    const size_t n = std::min(na, nb);
    size_t i = 0;
    while (i + 8 <= n) {
        std::uint64_t x, y;
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        if (x != y)
            break;
        i += 8;
    }
    while (i < n && a[i] == b[i])
        ++i;
    if (i == n)
        return 0; // the same key: both end alike, at the same place
    if (a[i] == NotSimple || b[i] == NotSimple)
        return 0;
    return a[i] < b[i] ? -1 : 1;
}

class Places
{
public:
    Places(const TextCodec& codec, const std::vector<QByteArrayView>& values)
        : codec_(codec), values_(values), collator_(catalogueCollator())
    {
    }

    std::vector<std::uint32_t> run()
    {
        const ByteWeights* weights = byteWeights(codec_, collator_);
        std::vector<std::uint32_t> order;
        if (weights && isUsable(*weights))
            order = byWeights(*weights);
        else
            order = byCollator();
        std::vector<std::uint32_t> place(values_.size());
        std::uint32_t current = 0;
        for (size_t i = 0; i < order.size(); ++i) {
            if (i > 0 && !same_[i])
                ++current;
            place[order[i]] = current;
        }
        return place;
    }

private:
    static bool isUsable(const ByteWeights& weights)
    {
        return std::any_of(weights.begin(), weights.end(), [](std::uint8_t w) { return w != 0; });
    }

    // A value's collation key, made once for all its copies.
    const QCollatorSortKey& key(std::uint32_t v)
    {
        if (keys_.empty())
            keys_.resize(values_.size());
        if (!keys_[v]) {
            const auto known = made_.constFind(values_[v]);
            if (known != made_.constEnd() && keys_[*known]) {
                keys_[v] = keys_[*known];
            } else {
                keys_[v] = collator_.sortKey(codec_.decode(values_[v].data(), values_[v].size()));
                made_.insert(values_[v], v);
            }
        }
        return *keys_[v];
    }

    // Makes the collation keys of the values named, on several processors
    // when there are many.
    void makeKeys(const std::vector<std::uint32_t>& values)
    {
        if (keys_.empty())
            keys_.resize(values_.size());
        std::vector<std::uint32_t> which; // the first of each value's copies
        for (std::uint32_t v : values) {
            if (!keys_[v] && !made_.contains(values_[v])) {
                made_.insert(values_[v], v);
                which.push_back(v);
            }
        }
        const auto make = [&](size_t from, size_t to) {
            const QCollator collator = catalogueCollator();
            for (size_t i = from; i < to; ++i) {
                const QByteArrayView bytes = values_[which[i]];
                keys_[which[i]] = collator.sortKey(codec_.decode(bytes.data(), bytes.size()));
            }
        };
        // A sort key costs about a microsecond: a thousand pay for a piece.
        pieces::run(which.size(), pieces::countFor(which.size(), 1024),
                    [&](size_t, size_t first, size_t last) { make(first, last); });
        for (std::uint32_t v : values)
            key(v);
    }

    int byKeys(std::uint32_t a, std::uint32_t b)
    {
        return values_[a] == values_[b] ? 0 : key(a).compare(key(b));
    }

    int compare(std::uint32_t a, std::uint32_t b)
    {
        if (values_[a] == values_[b])
            return 0;
        if (!fast_.empty()) {
            const int order = keyOrder(fast_.data() + start_[a], start_[a + 1] - start_[a],
                                       fast_.data() + start_[b], start_[b + 1] - start_[b]);
            if (order != 0)
                return order;
        }
        return byKeys(a, b);
    }

    std::vector<std::uint32_t> byCollator()
    {
        std::vector<std::uint32_t> order(values_.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = std::uint32_t(i);
        makeKeys(order);
        std::stable_sort(order.begin(), order.end(),
                         [&](std::uint32_t a, std::uint32_t b) { return byKeys(a, b) < 0; });
        same_.assign(order.size(), 0);
        for (size_t i = 1; i < order.size(); ++i)
            same_[i] = char(byKeys(order[i - 1], order[i]) == 0);
        return order;
    }

    struct Item
    {
        std::uint64_t chunk; // eight weights from some place on, as one number
        std::uint32_t value;
    };
    using Items = std::vector<Item>::iterator;

    // Eight of a value's weights from depth on, padded with End, as a number
    // that orders like them.
    std::uint64_t chunk(std::uint32_t v, size_t depth) const
    {
        const size_t from = start_[v] + depth, to = start_[v + 1];
        std::uint64_t h = 0;
        for (size_t i = 0; i < 8; ++i)
            h = (h << 8) | (from + i < to ? fast_[from + i] : End);
        return h;
    }

    // Sorts items by their chunks, a byte at a time from the last (a radix
    // sort: a few passes over the items instead of a comparison per pair).
    static void sortByChunk(Items from, Items to)
    {
        const size_t n = size_t(to - from);
        std::vector<Item> buffer(n);
        Item* source = &*from;
        Item* target = buffer.data();
        for (int shift = 0; shift < 64; shift += 8) {
            std::array<size_t, 257> first{};
            for (size_t i = 0; i < n; ++i)
                ++first[((source[i].chunk >> shift) & 0xFF) + 1];
            if (std::find(first.begin(), first.end(), n) != first.end())
                continue; // every item has the same byte here
            for (size_t d = 1; d < first.size(); ++d)
                first[d] += first[d - 1];
            for (size_t i = 0; i < n; ++i)
                target[first[(source[i].chunk >> shift) & 0xFF]++] = source[i];
            std::swap(source, target);
        }
        if (source != &*from)
            std::copy(source, source + n, &*from);
    }

    // Sorts items that agree on their first depth weights by the rest of
    // them, eight at a time.
    void sortItems(Items from, Items to, size_t depth)
    {
        if (to - from > 64)
            sortByChunk(from, to);
        else
            std::sort(from, to, [](const Item& a, const Item& b) { return a.chunk < b.chunk; });
        for (Items run = from; run != to;) {
            Items end = run + 1;
            while (end != to && end->chunk == run->chunk)
                ++end;
            // A chunk ends with End when the values end in it: then they are
            // the same throughout.
            if (end - run > 1 && start_[run->value] + depth + 8 < start_[run->value + 1]) {
                for (Items i = run; i != end; ++i)
                    i->chunk = chunk(i->value, depth + 8);
                sortItems(run, end, depth + 8);
            } else {
                for (Items i = run + 1; i < end; ++i)
                    tie_[size_t(i - items_.begin())] = 1;
            }
            run = end;
        }
    }

    std::vector<std::uint32_t> byWeights(const ByteWeights& weights)
    {
        // Each value's weights, all in one buffer, and the first eight of
        // them as one number that orders like them.
        size_t total = 0;
        for (const QByteArrayView& v : values_)
            total += size_t(v.size()) + 1;
        fast_.resize(total);
        start_.resize(values_.size() + 1);
        std::vector<std::uint32_t> simple, other;
        size_t at = 0;
        for (size_t v = 0; v < values_.size(); ++v) {
            if (v + 16 < values_.size())
                __builtin_prefetch(values_[v + 16].data());
            start_[v] = at;
            const auto* bytes = reinterpret_cast<const unsigned char*>(values_[v].data());
            const size_t size = size_t(values_[v].size());
            bool all = true;
            for (size_t i = 0; i < size; ++i) {
                const std::uint8_t w = weights[bytes[i]];
                if (w == 0) {
                    all = false;
                    break;
                }
                fast_[at++] = w;
            }
            fast_[at++] = all ? End : NotSimple;
            (all ? simple : other).push_back(std::uint32_t(v));
        }
        start_[values_.size()] = at;
        // Values of simple characters alone: their weights order them, eight
        // at a time, except those with the same weights, which the collator
        // orders among themselves.
        items_.clear();
        items_.reserve(simple.size());
        for (std::uint32_t v : simple)
            items_.push_back({chunk(v, 0), v});
        tie_.assign(items_.size(), 0); // the same weights as the one before
        sortItems(items_.begin(), items_.end(), 0);
        for (size_t i = 0; i < items_.size(); ++i)
            simple[i] = items_[i].value;
        std::vector<char> simpleSame(simple.size(), 0); // as the one before, for the collator
        for (size_t from = 0; from < simple.size();) {
            size_t to = from + 1;
            while (to < simple.size() && tie_[to])
                ++to;
            if (to - from > 1) {
                std::stable_sort(
                    simple.begin() + qsizetype(from), simple.begin() + qsizetype(to),
                    [&](std::uint32_t a, std::uint32_t b) { return byKeys(a, b) < 0; });
                for (size_t i = from + 1; i < to; ++i)
                    simpleSame[i] = char(byKeys(simple[i - 1], simple[i]) == 0);
            }
            from = to;
        }
        // The others by the collator, then both lists merged: a comparison
        // that the weights cannot decide asks the collator.
        makeKeys(other);
        std::stable_sort(other.begin(), other.end(),
                         [&](std::uint32_t a, std::uint32_t b) { return byKeys(a, b) < 0; });
        std::vector<std::uint32_t> order;
        order.reserve(values_.size());
        same_.clear();
        same_.reserve(values_.size());
        size_t i = 0, j = 0;
        bool lastSimple = false; // the last one placed came from simple
        while (i < simple.size() || j < other.size()) {
            const bool takeOther =
                i == simple.size() || (j < other.size() && compare(other[j], simple[i]) < 0);
            const std::uint32_t v = takeOther ? other[j] : simple[i];
            if (order.empty())
                same_.push_back(0);
            else if (!takeOther && lastSimple)
                same_.push_back(simpleSame[i]);
            else
                same_.push_back(char(compare(order.back(), v) == 0));
            order.push_back(v);
            lastSimple = !takeOther;
            takeOther ? ++j : ++i;
        }
        return order;
    }

    const TextCodec& codec_;
    const std::vector<QByteArrayView>& values_;
    QCollator collator_;
    std::vector<std::optional<QCollatorSortKey>> keys_; // made when first asked for
    QHash<QByteArrayView, std::uint32_t> made_;         // the value whose key stands for its copies
    std::vector<std::uint8_t> fast_; // the weights of every value, one after another
    std::vector<size_t> start_;      // where each value's weights begin in fast_
    std::vector<Item> items_;        // the values of simple characters, sorted by weights
    std::vector<char> tie_;          // of items_: the same weights as the one before
    std::vector<char> same_;         // of the order found: equal to the one before
};

} // namespace

std::vector<std::uint32_t> collationPlaces(const TextCodec& codec,
                                           const std::vector<QByteArrayView>& values)
{
    return Places(codec, values).run();
}

} // namespace korvel
