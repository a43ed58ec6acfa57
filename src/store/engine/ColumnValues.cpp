// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/engine/ColumnValues.h"

#include "store/engine/Collation.h"
#include "store/engine/Mutex.h"
#include "store/engine/TableData.h"

#include <array>
#include <cstring>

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

} // namespace

ColumnValues distinctValues(const TableData& table, const std::vector<std::uint32_t>& records,
                            int field, bool withValueOf)
{
    const DbfField& f = table.header().fields[size_t(field)];
    const size_t width = size_t(f.length);
    // The distinct values (the field's bytes without their padding), in an
    // open-addressed table of value numbers (0: empty) that grows at half
    // full. Each value's bytes are copied side by side, so that comparing
    // with them reads a few megabytes instead of records all over the table;
    // each bucket keeps its value's hash, so that most values that differ are
    // told apart unread.
    std::vector<char> arena;
    std::vector<size_t> start; // of each value in arena
    std::vector<std::uint32_t> length;
    struct Bucket
    {
        std::uint32_t value = 0; // 1 + the value's number; 0 when empty
        std::uint32_t hash = 0;
    };
    std::vector<Bucket> buckets(1024);
    ColumnValues result;
    if (withValueOf)
        result.valueOf.reserve(records.size());
    size_t mask = buckets.size() - 1;
    for (size_t i = 0; i < records.size(); ++i) {
        if (i + Ahead < records.size()) {
            const char* ahead = table.record(records[i + Ahead]) + f.offset;
            __builtin_prefetch(ahead);
            __builtin_prefetch(ahead + width - 1);
        }
        const char* bytes = table.record(records[i]) + f.offset;
        const auto size = std::uint32_t(TableData::trimmedLength(bytes, qsizetype(width)));
        const std::uint64_t hash = hashBytes(bytes, size);
        const auto tag = std::uint32_t(hash >> 32);
        size_t slot = size_t(hash) & mask;
        std::uint32_t value = 0;
        while (buckets[slot].value != 0) {
            const Bucket& b = buckets[slot];
            const size_t v = b.value - 1;
            if (b.hash == tag && length[v] == size &&
                std::memcmp(arena.data() + start[v], bytes, size) == 0) {
                value = b.value;
                break;
            }
            slot = (slot + 1) & mask;
        }
        if (value == 0) {
            start.push_back(arena.size());
            length.push_back(size);
            arena.insert(arena.end(), bytes, bytes + size);
            result.values.emplace_back(bytes, qsizetype(size));
            result.first.push_back(records[i]);
            value = std::uint32_t(result.first.size());
            buckets[slot] = {value, tag};
            if (result.first.size() * 2 > buckets.size()) {
                std::vector<Bucket> grown(buckets.size() * 2);
                mask = grown.size() - 1;
                for (const Bucket& b : buckets) {
                    if (b.value == 0)
                        continue;
                    const size_t v = b.value - 1;
                    const std::uint64_t h = hashBytes(arena.data() + start[v], length[v]);
                    size_t at = size_t(h) & mask;
                    while (grown[at].value != 0)
                        at = (at + 1) & mask;
                    grown[at] = b;
                }
                buckets = std::move(grown);
            }
        }
        if (withValueOf)
            result.valueOf.push_back(value - 1);
    }
    return result;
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
        // its stored bytes then found in a small table of those met.
        struct Known
        {
            std::uint64_t bytes = ~std::uint64_t(0);
            std::int32_t day = NoDay;
        };
        std::vector<Known> known(4096);
        for (std::uint32_t r : table->liveRecords()) {
            std::uint64_t bytes = 0;
            std::memcpy(&bytes, table->record(r) + f.offset, std::min<size_t>(8, size_t(f.length)));
            Known& k = known[size_t((bytes * 0x9E3779B97F4A7C15ull) >> 52)];
            if (k.bytes != bytes || f.length != 8) {
                const auto day = table->day(r, field);
                k.bytes = bytes;
                k.day = day ? std::int32_t(*day) : NoDay;
            }
            (*days)[r] = k.day;
        }
        return std::shared_ptr<const std::vector<std::int32_t>>(std::move(days));
    });
}

} // namespace korvel
