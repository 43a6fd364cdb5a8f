#include "HashKeys.h"

#include <algorithm>

namespace gritwheel {

namespace {
constexpr unsigned kRadixBits = 11;
constexpr unsigned kMixedBits = 32;

// Fibonacci mixing spreads hashes that differ only in their low bits over the high bits that
// choose the home slot. Odd, so one-to-one.
std::uint32_t Mix(PathHash hash) {
    return static_cast<std::uint32_t>(hash * 0x9E3779B1u);
}

// About 1.25 slots a record; not a power of two, since the home comes from a multiply-shift.
std::size_t HomesFor(std::size_t records) {
    return records + records / 4 + 1;
}

struct Keyed {
    std::uint32_t Mixed;
    std::uint32_t Line;
};

// A stable radix sort on the mixed hash, a few passes over the records instead of one cache
// miss per record; equal hashes keep their line order.
void SortByMixed(std::vector<Keyed>& records) {
    std::vector<Keyed> sorted(records.size());
    for (unsigned low = 0; low < kMixedBits; low += kRadixBits) {
        std::vector<std::size_t> starts((std::size_t{1} << kRadixBits) + 1, 0);
        const std::uint32_t mask = (1u << kRadixBits) - 1;
        for (const Keyed& record : records) {
            ++starts[((record.Mixed >> low) & mask) + 1];
        }
        for (std::size_t digit = 1; digit < starts.size(); ++digit) {
            starts[digit] += starts[digit - 1];
        }
        for (const Keyed& record : records) {
            sorted[starts[(record.Mixed >> low) & mask]++] = record;
        }
        records.swap(sorted);
    }
}
} // namespace

HashKeys::HashKeys(const std::vector<PathHash>& hashesInLineOrder) {
    records_ = hashesInLineOrder.size();
    homes_ = HomesFor(records_);
    std::vector<Keyed> records(records_);
    for (std::size_t line = 0; line < records.size(); ++line) {
        records[line] = {Mix(hashesInLineOrder[line]), static_cast<std::uint32_t>(line)};
    }
    SortByMixed(records);
    // In sorted order each record goes to its home or just after the one before, so where
    // the last one lands is known before the slots are made, and they are made once.
    std::size_t next = 0;
    std::size_t placed = 0;
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (i > 0 && records[i].Mixed == records[i - 1].Mixed) {
            continue;
        }
        next = std::max(next, HomeOf(records[i].Mixed)) + 1;
        ++placed;
    }
    slots_.assign(std::max(next, homes_), Slot{});
    next = 0;
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (i > 0 && records[i].Mixed == records[i - 1].Mixed) {
            continue; // the earlier line keeps the hash
        }
        next = std::max(next, HomeOf(records[i].Mixed));
        slots_[next++] = {records[i].Mixed, records[i].Line + 1};
    }
    used_ = placed;
}

std::optional<std::size_t> HashKeys::FirstLine(PathHash hash) const {
    if (used_ == 0) {
        return std::nullopt;
    }
    const std::uint32_t mixed = Mix(hash);
    for (std::size_t slot = HomeOf(mixed); slot < slots_.size(); ++slot) {
        const Slot& at = slots_[slot];
        if (at.LinePlusOne == 0 || at.Mixed > mixed) {
            return std::nullopt;
        }
        if (at.Mixed == mixed) {
            return at.LinePlusOne - 1;
        }
    }
    return std::nullopt;
}

} // namespace gritwheel
