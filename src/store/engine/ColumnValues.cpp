// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/engine/ColumnValues.h"

#include "store/engine/Collation.h"
#include "store/engine/Mutex.h"
#include "store/engine/Pieces.h"
#include "store/engine/TableData.h"

#include <array>
#include <cstring>
#include <utility>

namespace korvel {

namespace {

std::uint64_t hashBytes(const char* bytes, size_t length)
{
    std::uint64_t h = 0x9E3779B97F4A7C15ull ^ length;
    size_t i = 0;
    for (; i + 8 <= length; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes + i, 8);
        h = (h ^ word) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 29;
    }
    if (i < length) {
        std::uint64_t word = 0;
        std::memcpy(&word, bytes + i, length - i);
        h = (h ^ word) * 0xC4CEB9FE1A85EC53ull;
    }
    return h ^ (h >> 32);
}

// How many records ahead the field's bytes are asked for.
constexpr size_t Ahead = 12;

// Distinct byte runs, each numbered from 0 in the order first met, in an
// open-addressed table of value numbers that grows at half full. Each value's
// bytes are copied side by side, so that comparing with them reads a few
// megabytes instead of records all over the table; each bucket keeps its
// value's hash, so that most values that differ are told apart unread.
class DistinctRuns
{
public:
    DistinctRuns() : buckets_(1024), mask_(buckets_.size() - 1) {}

    // The number of the value of these bytes; added says whether it is new.
    std::uint32_t number(const char* bytes, std::uint32_t size, bool& added)
    {
        return number(bytes, size, hashBytes(bytes, size), added);
    }
    std::uint32_t number(const char* bytes, std::uint32_t size, std::uint64_t hash, bool& added)
    {
        const auto tag = std::uint32_t(hash >> 32);
        size_t slot = size_t(hash) & mask_;
        while (buckets_[slot].value != 0) {
            const Bucket& b = buckets_[slot];
            const size_t v = b.value - 1;
            if (b.hash == tag && length_[v] == size &&
                TableData::sameBytes(arena_.data() + start_[v], bytes, size)) {
                added = false;
                return std::uint32_t(v);
            }
            slot = (slot + 1) & mask_;
        }
        added = true;
        hashes_.push_back(hash);
        start_.push_back(arena_.size());
        length_.push_back(size);
        arena_.insert(arena_.end(), bytes, bytes + size);
        buckets_[slot] = {std::uint32_t(length_.size()), tag};
        if (length_.size() * 2 > buckets_.size())
            grow();
        return std::uint32_t(length_.size() - 1);
    }

    // Value v's copy of its bytes, its length and its hash.
    const char* bytes(size_t v) const { return arena_.data() + start_[v]; }
    std::uint32_t length(size_t v) const { return length_[v]; }
    std::uint64_t hash(size_t v) const { return hashes_[v]; }

private:
    struct Bucket
    {
        std::uint32_t value = 0; // 1 + the value's number; 0 when empty
        std::uint32_t hash = 0;
    };

    void grow()
    {
        std::vector<Bucket> grown(buckets_.size() * 2);
        mask_ = grown.size() - 1;
        for (const Bucket& b : buckets_) {
            if (b.value == 0)
                continue;
            const std::uint64_t h = hashes_[b.value - 1];
            size_t at = size_t(h) & mask_;
            while (grown[at].value != 0)
                at = (at + 1) & mask_;
            grown[at] = b;
        }
        buckets_ = std::move(grown);
    }

    std::vector<char> arena_;
    std::vector<size_t> start_; // of each value in arena_
    std::vector<std::uint32_t> length_;
    std::vector<std::uint64_t> hashes_;
    std::vector<Bucket> buckets_;
    size_t mask_;
};

// The field of records[i] and its length without the padding; the field of
// a record some way ahead (before last) is asked for from memory meanwhile.
std::pair<const char*, std::uint32_t> trimmedField(const TableData& table,
                                                   const std::vector<std::uint32_t>& records,
                                                   size_t i, size_t last, const DbfField& f)
{
    const size_t width = size_t(f.length);
    if (i + Ahead < last) {
        const char* ahead = table.record(records[i + Ahead]) + f.offset;
        __builtin_prefetch(ahead);
        __builtin_prefetch(ahead + width - 1);
    }
    const char* bytes = table.record(records[i]) + f.offset;
    return {bytes, std::uint32_t(TableData::trimmedLength(bytes, qsizetype(width)))};
}

// The distinct values of records [first, last), as distinctValues gives them,
// and the runs of their bytes.
struct Found
{
    ColumnValues values;
    DistinctRuns runs;
};

Found distinctAmong(const TableData& table, const std::vector<std::uint32_t>& records, size_t first,
                    size_t last, const DbfField& f, bool withValueOf)
{
    Found found;
    DistinctRuns& runs = found.runs;
    ColumnValues& result = found.values;
    if (withValueOf)
        result.valueOf.reserve(last - first);
    for (size_t i = first; i < last; ++i) {
        const auto [bytes, size] = trimmedField(table, records, i, last, f);
        bool added = false;
        const std::uint32_t value = runs.number(bytes, size, added);
        if (added) {
            result.values.emplace_back(bytes, qsizetype(size));
            result.first.push_back(records[i]);
        }
        if (withValueOf)
            result.valueOf.push_back(value);
    }
    return found;
}

// A thread's start (tens of microseconds) pays for itself on a piece of this
// many records, each a wait on memory.
constexpr size_t SmallestPiece = 8192;

// Which of parts shares a hash falls to: bits the tables' slots and tags
// leave alone, so that each part's table still spreads its values.
size_t partOf(std::uint64_t hash, size_t parts)
{
    return size_t((hash >> 24) & 0xFF) * parts >> 8;
}

// A few values, many records each (kinds, owners): each piece of records
// finds its own values; they are then numbered piece by piece, so that every
// value has the number and the first record it would have had if one thread
// had gone through the records in order. The first piece's numbers are those
// already; the others' few values are looked up by their copies and hashes.
ColumnValues byPieces(const TableData& table, const std::vector<std::uint32_t>& records,
                      const DbfField& f, bool withValueOf, size_t pieceCount)
{
    std::vector<Found> found(pieceCount);
    std::vector<size_t> firstOf(pieceCount);
    pieces::run(records.size(), pieceCount, [&](size_t piece, size_t first, size_t last) {
        firstOf[piece] = first;
        found[piece] = distinctAmong(table, records, first, last, f, withValueOf);
    });
    DistinctRuns runs = std::move(found.front().runs);
    ColumnValues result = std::move(found.front().values);
    std::vector<std::vector<std::uint32_t>> numberOf(pieceCount);
    for (size_t piece = 1; piece < pieceCount; ++piece) {
        const Found& own = found[piece];
        numberOf[piece].reserve(own.values.values.size());
        for (size_t v = 0; v < own.values.values.size(); ++v) {
            bool added = false;
            numberOf[piece].push_back(
                runs.number(own.runs.bytes(v), own.runs.length(v), own.runs.hash(v), added));
            if (added) {
                result.values.push_back(own.values.values[v]);
                result.first.push_back(own.values.first[v]);
            }
        }
    }
    if (withValueOf) {
        result.valueOf.resize(records.size());
        pieces::run(pieceCount, pieceCount, [&](size_t piece, size_t, size_t) {
            if (piece == 0)
                return; // already in place
            const std::vector<std::uint32_t>& own = found[piece].values.valueOf;
            const std::vector<std::uint32_t>& number = numberOf[piece];
            std::uint32_t* into = result.valueOf.data() + firstOf[piece];
            for (size_t i = 0; i < own.size(); ++i)
                into[i] = number[own[i]];
        });
    }
    return result;
}

// Many values (titles): shared among threads by value instead, so that no
// large table of values has to be merged into another on one thread. First
// each record's hash and length, in pieces of records; then each thread
// takes the values whose hashes fall to its part and goes through the
// records in order, numbering its own; last the parts' values are numbered
// together in the order they were first met, which gives each value the
// number and the first record one pass in order would have given it.
ColumnValues byParts(const TableData& table, const std::vector<std::uint32_t>& records,
                     const DbfField& f, bool withValueOf, size_t parts)
{
    const size_t n = records.size();
    std::vector<std::uint64_t> hashes(n);
    std::vector<std::uint32_t> sizes(n);
    pieces::run(n, parts, [&](size_t, size_t first, size_t last) {
        for (size_t i = first; i < last; ++i) {
            const auto [bytes, size] = trimmedField(table, records, i, last, f);
            sizes[i] = size;
            hashes[i] = hashBytes(bytes, size);
        }
    });
    // Each part's values: where (the index into records) each was first met,
    // and meanwhile each record's number among its part's values.
    std::vector<std::vector<std::uint32_t>> firstAt(parts);
    std::vector<std::uint32_t> local(withValueOf ? n : 0);
    pieces::run(parts, parts, [&](size_t part, size_t, size_t) {
        DistinctRuns runs;
        std::vector<std::uint32_t>& met = firstAt[part];
        for (size_t i = 0; i < n; ++i) {
            const std::uint64_t hash = hashes[i];
            if (partOf(hash, parts) != part)
                continue;
            const char* bytes = table.record(records[i]) + f.offset;
            bool added = false;
            const std::uint32_t value = runs.number(bytes, sizes[i], hash, added);
            if (added)
                met.push_back(std::uint32_t(i));
            if (withValueOf)
                local[i] = value;
        }
    });
    // The parts' first meetings merged in record order give the numbers.
    size_t total = 0;
    for (const std::vector<std::uint32_t>& met : firstAt)
        total += met.size();
    ColumnValues result;
    result.values.reserve(total);
    result.first.reserve(total);
    std::vector<std::vector<std::uint32_t>> numberOf(parts);
    for (size_t part = 0; part < parts; ++part)
        numberOf[part].reserve(firstAt[part].size());
    std::vector<size_t> next(parts, 0);
    for (size_t number = 0; number < total; ++number) {
        size_t part = parts;
        for (size_t p = 0; p < parts; ++p) {
            if (next[p] < firstAt[p].size() &&
                (part == parts || firstAt[p][next[p]] < firstAt[part][next[part]]))
                part = p;
        }
        const std::uint32_t i = firstAt[part][next[part]++];
        numberOf[part].push_back(std::uint32_t(number));
        result.values.emplace_back(table.record(records[i]) + f.offset, qsizetype(sizes[i]));
        result.first.push_back(records[i]);
    }
    if (withValueOf) {
        result.valueOf.resize(n);
        pieces::run(n, parts, [&](size_t, size_t first, size_t last) {
            for (size_t i = first; i < last; ++i)
                result.valueOf[i] = numberOf[partOf(hashes[i], parts)][local[i]];
        });
    }
    return result;
}

} // namespace

ColumnValues distinctValues(const TableData& table, const std::vector<std::uint32_t>& records,
                            int field, bool withValueOf)
{
    const DbfField& f = table.header().fields[size_t(field)];
    const size_t n = records.size();
    const size_t pieceCount = pieces::countFor(n, SmallestPiece);
    if (pieceCount == 1)
        return std::move(distinctAmong(table, records, 0, n, f, withValueOf).values);
    // The first records tell which way suits the column: a piece-wise merge
    // costs little for a few values and much for many.
    constexpr size_t Sample = 4096;
    const size_t sampled = std::min(n, Sample);
    if (distinctAmong(table, records, 0, sampled, f, false).values.values.size() * 16 < sampled)
        return byPieces(table, records, f, withValueOf, pieceCount);
    return byParts(table, records, f, withValueOf, pieceCount);
}

namespace {

// The columns made of the last few versions: a window shows one table.
template <typename Value> class KeptColumns
{
public:
    using Column = std::shared_ptr<const std::vector<Value>>;

    template <typename Make>
    Column get(const std::shared_ptr<const TableData>& table, int field, Make make)
    {
        {
            const MutexLock lock(guard_);
            for (Kept& k : kept_) {
                if (k.table.expired())
                    k.column.reset();
                else if (k.column && k.field == field && k.table.lock() == table)
                    return k.column;
            }
        }
        Column made = make();
        const MutexLock lock(guard_);
        Kept& slot = kept_[next_];
        next_ = (next_ + 1) % kept_.size();
        slot.table = table;
        slot.field = field;
        slot.column = made;
        return made;
    }

private:
    struct Kept
    {
        std::weak_ptr<const TableData> table;
        int field = -1;
        Column column;
    };
    Mutex guard_;
    std::array<Kept, 4> kept_ GUARDED_BY(guard_);
    size_t next_ GUARDED_BY(guard_) = 0;
};

} // namespace

std::shared_ptr<const std::vector<std::uint32_t>>
columnPlaces(const std::shared_ptr<const TableData>& table, int field)
{
    static KeptColumns<std::uint32_t> kept;
    return kept.get(table, field, [&] {
        const std::vector<std::uint32_t>& live = table->liveRecords();
        const ColumnValues values = distinctValues(*table, live, field, true);
        const std::vector<std::uint32_t> placeOfValue =
            collationPlaces(table->codec(), values.values);
        auto places = std::make_shared<std::vector<std::uint32_t>>(size_t(table->recordCount()), 0);
        for (size_t i = 0; i < live.size(); ++i)
            (*places)[live[i]] = placeOfValue[values.valueOf[i]];
        return std::shared_ptr<const std::vector<std::uint32_t>>(std::move(places));
    });
}

std::shared_ptr<const std::vector<std::int32_t>>
columnDays(const std::shared_ptr<const TableData>& table, int field)
{
    static KeptColumns<std::int32_t> kept;
    return kept.get(table, field, [&] {
        const DbfField& f = table->header().fields[size_t(field)];
        auto days =
            std::make_shared<std::vector<std::int32_t>>(size_t(table->recordCount()), NoDay);
        // Catalogues hold a few thousand dates at most: each is read once,
        // its stored bytes then found in a small table of those met, one
        // table for each piece of the records.
        struct Known
        {
            std::uint64_t bytes = ~std::uint64_t(0);
            std::int32_t day = NoDay;
        };
        const std::vector<std::uint32_t>& live = table->liveRecords();
        pieces::run(live.size(), pieces::countFor(live.size(), SmallestPiece),
                    [&](size_t, size_t first, size_t last) {
                        std::vector<Known> known(4096);
                        for (size_t i = first; i < last; ++i) {
                            const std::uint32_t r = live[i];
                            std::uint64_t bytes = 0;
                            std::memcpy(&bytes, table->record(r) + f.offset,
                                        std::min<size_t>(8, size_t(f.length)));
                            Known& k = known[size_t((bytes * 0x9E3779B97F4A7C15ull) >> 52)];
                            if (k.bytes != bytes || f.length != 8) {
                                const auto day = table->day(r, field);
                                k.bytes = bytes;
                                k.day = day ? std::int32_t(*day) : NoDay;
                            }
                            (*days)[r] = k.day;
                        }
                    });
        return std::shared_ptr<const std::vector<std::int32_t>>(std::move(days));
    });
}

} // namespace korvel
