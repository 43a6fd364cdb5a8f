#include "HashKeys.h"

#include <algorithm>
#include <bit>

namespace gritwheel {

namespace {
constexpr std::size_t kMinimumSlots = 16;

unsigned ShiftFor(std::size_t slots) {
    return 32u - static_cast<unsigned>(std::countr_zero(slots));
}
} // namespace

HashKeys::HashKeys(std::size_t expectedRecords) {
    const std::size_t slots = std::bit_ceil(std::max(kMinimumSlots, expectedRecords * 2));
    hashes_.assign(slots, 0);
    linesPlusOne_.assign(slots, 0);
    shift_ = ShiftFor(slots);
}

std::size_t HashKeys::SlotOf(PathHash hash) const {
    // Fibonacci mixing spreads hashes that differ only in their high or low bits.
    return static_cast<std::uint32_t>(hash * 0x9E3779B1u) >> shift_;
}

void HashKeys::Add(PathHash hash, std::size_t line) {
    ++records_;
    if ((used_ + 1) * 2 > hashes_.size()) {
        Grow();
    }
    const std::size_t mask = hashes_.size() - 1;
    for (std::size_t slot = SlotOf(hash);; slot = (slot + 1) & mask) {
        if (linesPlusOne_[slot] == 0) {
            hashes_[slot] = hash;
            linesPlusOne_[slot] = static_cast<std::uint32_t>(line + 1);
            ++used_;
            return;
        }
        if (hashes_[slot] == hash) {
            return;
        }
    }
}

std::optional<std::size_t> HashKeys::FirstLine(PathHash hash) const {
    if (used_ == 0) {
        return std::nullopt;
    }
    const std::size_t mask = hashes_.size() - 1;
    for (std::size_t slot = SlotOf(hash); linesPlusOne_[slot] != 0; slot = (slot + 1) & mask) {
        if (hashes_[slot] == hash) {
            return linesPlusOne_[slot] - 1;
        }
    }
    return std::nullopt;
}

void HashKeys::Grow() {
    std::vector<PathHash> oldHashes = std::move(hashes_);
    std::vector<std::uint32_t> oldLines = std::move(linesPlusOne_);
    const std::size_t slots = std::max(kMinimumSlots, oldHashes.size() * 2);
    hashes_.assign(slots, 0);
    linesPlusOne_.assign(slots, 0);
    shift_ = ShiftFor(slots);
    const std::size_t mask = slots - 1;
    for (std::size_t old = 0; old < oldHashes.size(); ++old) {
        if (oldLines[old] == 0) {
            continue;
        }
        std::size_t slot = SlotOf(oldHashes[old]);
        while (linesPlusOne_[slot] != 0) {
            slot = (slot + 1) & mask;
        }
        hashes_[slot] = oldHashes[old];
        linesPlusOne_[slot] = oldLines[old];
    }
}

} // namespace gritwheel
