#include "HashKeys.h"

#include <algorithm>
#include <bit>

namespace gritwheel {

namespace {
constexpr std::size_t kMinimumSlots = 16;
constexpr unsigned kRadixBits = 11;

unsigned ShiftFor(std::size_t slots) {
    return 32u - static_cast<unsigned>(std::countr_zero(slots));
}

struct Keyed {
    std::uint32_t Slot;
    std::uint32_t Line;
};

// A stable radix sort on the slot number, a few passes over the records instead of one
// cache miss per record; equal slots keep their line order.
void SortBySlot(std::vector<Keyed>& records, unsigned slotBits) {
    std::vector<Keyed> sorted(records.size());
    for (unsigned low = 0; low < slotBits; low += kRadixBits) {
        std::vector<std::size_t> starts((std::size_t{1} << kRadixBits) + 1, 0);
        const std::uint32_t mask = (1u << kRadixBits) - 1;
        for (const Keyed& record : records) {
            ++starts[((record.Slot >> low) & mask) + 1];
        }
        for (std::size_t digit = 1; digit < starts.size(); ++digit) {
            starts[digit] += starts[digit - 1];
        }
        for (const Keyed& record : records) {
            sorted[starts[(record.Slot >> low) & mask]++] = record;
        }
        records.swap(sorted);
    }
}
} // namespace

HashKeys::HashKeys(std::size_t expectedRecords) {
    SizeFor(expectedRecords);
}

HashKeys::HashKeys(const std::vector<PathHash>& hashesInLineOrder) {
    SizeFor(hashesInLineOrder.size());
    std::vector<Keyed> records(hashesInLineOrder.size());
    for (std::size_t line = 0; line < records.size(); ++line) {
        records[line] = {static_cast<std::uint32_t>(SlotOf(hashesInLineOrder[line])),
                         static_cast<std::uint32_t>(line)};
    }
    SortBySlot(records, 32u - shift_);
    for (const Keyed& record : records) {
        Place(hashesInLineOrder[record.Line], record.Line + 1);
    }
    records_ = hashesInLineOrder.size();
}

void HashKeys::SizeFor(std::size_t expectedRecords) {
    const std::size_t slots = std::bit_ceil(std::max(kMinimumSlots, expectedRecords * 2));
    slots_.assign(slots, Slot{});
    shift_ = ShiftFor(slots);
}

std::size_t HashKeys::SlotOf(PathHash hash) const {
    // Fibonacci mixing spreads hashes that differ only in their high or low bits.
    return static_cast<std::uint32_t>(hash * 0x9E3779B1u) >> shift_;
}

void HashKeys::Place(PathHash hash, std::uint32_t linePlusOne) {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t slot = SlotOf(hash);; slot = (slot + 1) & mask) {
        if (slots_[slot].LinePlusOne == 0) {
            slots_[slot] = {hash, linePlusOne};
            ++used_;
            return;
        }
        if (slots_[slot].Hash == hash) {
            return;
        }
    }
}

void HashKeys::Add(PathHash hash, std::size_t line) {
    ++records_;
    if ((used_ + 1) * 2 > slots_.size()) {
        Grow();
    }
    Place(hash, static_cast<std::uint32_t>(line + 1));
}

std::optional<std::size_t> HashKeys::FirstLine(PathHash hash) const {
    if (used_ == 0) {
        return std::nullopt;
    }
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t slot = SlotOf(hash); slots_[slot].LinePlusOne != 0; slot = (slot + 1) & mask) {
        if (slots_[slot].Hash == hash) {
            return slots_[slot].LinePlusOne - 1;
        }
    }
    return std::nullopt;
}

void HashKeys::Grow() {
    const std::vector<Slot> old = std::move(slots_);
    slots_.assign(std::max(kMinimumSlots, old.size() * 2), Slot{});
    shift_ = ShiftFor(slots_.size());
    used_ = 0;
    for (const Slot& slot : old) {
        if (slot.LinePlusOne != 0) {
            Place(slot.Hash, slot.LinePlusOne);
        }
    }
}

} // namespace gritwheel
