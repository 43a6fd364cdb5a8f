#pragma once

#include "platform/PathHash.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace gritwheel {

// The index of the name base: each hash maps to the first line that has it, so that a lookup
// costs O(1) and still answers as a search of the keys in line order would.
class HashKeys {
public:
    HashKeys() = default;
    // The index of lines whose hashes are given in line order: about 1.25 slots of 8 bytes
    // a record, written front to back in the order of the slots.
    explicit HashKeys(const std::vector<PathHash>& hashesInLineOrder);

    // The earliest line with the hash.
    std::optional<std::size_t> FirstLine(PathHash hash) const;

    std::size_t RecordCount() const { return records_; }
    bool Empty() const { return records_ == 0; }
    // The heap bytes the slots take.
    std::size_t BytesHeld() const { return slots_.capacity() * sizeof(Slot); }

private:
    // A slot holds the hash mixed (a one-to-one map, so it stands for the hash) and its line
    // plus one; 0 marks it free. Key and line share a cache line.
    struct Slot {
        std::uint32_t Mixed = 0;
        std::uint32_t LinePlusOne = 0;
    };

    std::size_t HomeOf(std::uint32_t mixed) const {
        return static_cast<std::size_t>((std::uint64_t{mixed} * homes_) >> 32);
    }

    // Linear probing without wrapping round, every run of slots in rising order of the mixed
    // hash: a lookup stops at the first larger key, so a miss costs about as much as a hit.
    // The slots past the last home take runs that reach beyond it.
    std::vector<Slot> slots_;
    std::size_t homes_ = 0;
    std::size_t records_ = 0;
    std::size_t used_ = 0;
};

} // namespace gritwheel
