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

    // Keeps the earlier line when the hash is already present.
    void Add(PathHash hash, std::size_t line);
    std::optional<std::size_t> FirstLine(PathHash hash) const;

    std::size_t RecordCount() const { return records_; }
    bool Empty() const { return records_ == 0; }

private:
    std::size_t SlotOf(PathHash hash) const;
    void Grow();

    // Open addressing with linear probing; a slot's line is stored plus one, 0 marks it free.
    std::vector<PathHash> hashes_;
    std::vector<std::uint32_t> linesPlusOne_;
    std::size_t records_ = 0;
    std::size_t used_ = 0;
    unsigned shift_ = 32;
};

} // namespace gritwheel
