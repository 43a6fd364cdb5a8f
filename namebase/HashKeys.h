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
    explicit HashKeys(std::size_t expectedRecords);
    // The index of lines whose hashes are given in line order. Built in the order of the
    // table's slots, so that a large base is written front to back instead of at random.
    explicit HashKeys(const std::vector<PathHash>& hashesInLineOrder);

    // Keeps the earlier line when the hash is already present.
    void Add(PathHash hash, std::size_t line);
    std::optional<std::size_t> FirstLine(PathHash hash) const;

    std::size_t RecordCount() const { return records_; }
    bool Empty() const { return records_ == 0; }

private:
    // A slot's line is stored plus one, 0 marks it free; hash and line share a cache line.
    struct Slot {
        PathHash Hash = 0;
        std::uint32_t LinePlusOne = 0;
    };

    void SizeFor(std::size_t expectedRecords);
    std::size_t SlotOf(PathHash hash) const;
    void Place(PathHash hash, std::uint32_t linePlusOne);
    void Grow();

    // Open addressing with linear probing.
    std::vector<Slot> slots_;
    std::size_t records_ = 0;
    std::size_t used_ = 0;
    unsigned shift_ = 32;
};

} // namespace gritwheel
