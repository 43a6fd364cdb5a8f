#pragma once

#include "platform/PathHash.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

namespace gritwheel {

// One bit for each of the 2^32 hashes: 512 MiB.
inline constexpr std::size_t kHashBitTableWords = std::size_t{1} << (32 - 6);

// Past this many distinct hashes they are kept as the bit table. A sorted list of them is then
// an eighth of the table, and the search copies it and adds a bucket table as large, so that
// what either form holds stays near the table's size.
inline constexpr std::size_t kDefaultBitTableFrom = std::size_t{1} << 24;

// The hashes a search wants, each once: a sorted list while they are few, the bit table of all
// hashes once there are more than about `bitTableFrom`, so that memory stays bounded however many
// distinct hashes the archives hold.
class WantedHashes {
public:
    explicit WantedHashes(std::size_t bitTableFrom = kDefaultBitTableFrom);

    // Takes a hash however often it comes; call Settle after the last one.
    void Add(PathHash hash);
    // Makes the list unique and sorted; what follows needs it.
    void Settle();

    std::size_t Size() const { return table_ ? tableCount_ : list_.size(); }
    bool Empty() const { return Size() == 0; }
    bool Contains(PathHash hash) const;
    void Remove(const std::unordered_set<PathHash>& hashes);

    bool InBitTable() const { return table_ != nullptr; }
    // Sorted, each once; empty once the bit table holds them.
    const std::vector<PathHash>& Sorted() const { return list_; }
    // Null while the list holds them. Shared with a search, which must end before a Remove.
    std::shared_ptr<const std::uint64_t[]> Table() const { return table_; }

private:
    void SortUnique();
    void Compact();
    void MoveToTable();

    std::size_t bitTableFrom_;
    std::size_t compactAt_;
    std::vector<PathHash> list_;
    std::shared_ptr<std::uint64_t[]> table_;
    std::size_t tableCount_ = 0;
};

} // namespace gritwheel
