#pragma once

#include "ListedEntry.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace gritwheel {

enum class DiffStatus { Added, Removed, Changed, Same };
inline constexpr std::size_t kDiffStatusCount = 4;

std::string_view DiffStatusName(DiffStatus status);

struct DiffSide {
    std::uint32_t Index = 0; // the entry's place in its table, 1-based
    std::uint32_t Offset = 0;
    std::uint32_t Size = 0;
};

struct DiffRow {
    DiffStatus Status = DiffStatus::Same;
    PathHash Hash = 0;
    std::string Name; // the new side's, for a removed entry the old side's
    std::optional<DiffSide> Old;
    std::optional<DiffSide> New;
};

// Two entries of the same hash and size, whose bytes decide.
struct ContentPair {
    const ListedEntry* Old = nullptr;
    const ListedEntry* New = nullptr;
};

// For each pair, whether both entries hold the same bytes. Asked once, with the pairs in the
// old archive's order, so that both files can be read front to back rather than by hash.
using SameContents = std::function<std::vector<bool>(const std::vector<ContentPair>& pairs)>;

// Matches entries by hash (the k-th occurrence of a hash on one side with the k-th on the
// other) and sorts the rows, same ones included, by name, then hash, then occurrence. Entries
// of different sizes are changed without asking `same`.
std::vector<DiffRow> DiffEntries(const std::vector<ListedEntry>& oldEntries,
                                 const std::vector<ListedEntry>& newEntries,
                                 const SameContents& same);

struct DiffSummary {
    std::array<std::uint64_t, kDiffStatusCount> Counts{};
    std::uint64_t BytesAdded = 0;   // the added entries' sizes
    std::uint64_t BytesRemoved = 0; // the removed entries' sizes
    std::uint64_t BytesChanged = 0; // the changed entries' new sizes
    bool Different() const;
};

DiffSummary SummaryOf(const std::vector<DiffRow>& rows);

} // namespace gritwheel
