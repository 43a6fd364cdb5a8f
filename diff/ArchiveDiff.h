#pragma once

#include "EntryTable.h"
#include "platform/PathHash.h"
#include "xpac/XpacRecords.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gritwheel {

enum class DiffStatus : std::uint8_t { Added, Removed, Changed, Same };
inline constexpr std::size_t kDiffStatusCount = 4;

std::string_view DiffStatusName(DiffStatus status);

// An entry on one side of a row: its record as its table holds it.
struct DiffSide {
    std::uint32_t Index = 0; // the entry's place in its table, 1-based
    XpacEntry Entry;
};

// One row as it is shown.
struct DiffRow {
    DiffStatus Status = DiffStatus::Same;
    PathHash Hash = 0;
    std::string Name; // the new side's, for a removed entry the old side's
    std::optional<DiffSide> Old;
    std::optional<DiffSide> New;
};

// One row as a diff keeps it: the entry on each side by its index, 0 where that side lacks it.
struct DiffPair {
    std::uint32_t Old = 0;
    std::uint32_t New = 0;
    DiffStatus Status = DiffStatus::Same;
};

// Pair `i` of those whose bytes decide.
using DiffPairAt = std::function<DiffPair(std::size_t pair)>;
// For each of `count` pairs of entries of the same hash and size, whether both hold the same
// bytes. Asked once, with the pairs in the old table's offset order, so that both files can be
// read front to back rather than by hash.
using SameContents = std::function<std::vector<bool>(std::size_t count, const DiffPairAt& at)>;

// Matches entries by hash (the k-th occurrence of a hash on one side with the k-th on the
// other), one row for each match and each entry left over, in hash order; entries of different
// sizes are changed without asking `same`. Holds the rows (12 bytes each) and, while it
// matches, 4 bytes an entry of each side.
std::vector<DiffPair> MatchEntries(const EntryTable& oldEntries, const EntryTable& newEntries,
                                   const SameContents& same);

struct DiffSummary {
    std::array<std::uint64_t, kDiffStatusCount> Counts{};
    std::uint64_t BytesAdded = 0;   // the added entries' sizes
    std::uint64_t BytesRemoved = 0; // the removed entries' sizes
    std::uint64_t BytesChanged = 0; // the changed entries' new sizes
    bool Different() const;
};

DiffSummary SummaryOf(const std::vector<DiffPair>& pairs, const EntryTable& oldEntries,
                      const EntryTable& newEntries);

} // namespace gritwheel
