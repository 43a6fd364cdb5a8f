/*
 * Compares two entry lists by path hash and reports each entry as added, removed, changed or same.
 * Both lists are sorted by hash and walked side by side, pairing duplicates of a hash by their
 * order in the table. Pairs of unequal size are changed without a look at their bytes; those of
 * equal size are collected and handed to the caller's comparison in a single call, whose answers
 * correct the rows. The rows are then put into name order, and a summary can be counted from them.
 */
#include "ArchiveDiff.h"

#include <algorithm>
#include <tuple>

namespace gritwheel {

std::string_view DiffStatusName(DiffStatus status) {
    switch (status) {
    case DiffStatus::Added:
        return "added";
    case DiffStatus::Removed:
        return "removed";
    case DiffStatus::Changed:
        return "changed";
    case DiffStatus::Same:
        break;
    }
    return "same";
}

namespace {
DiffSide SideOf(const ListedEntry& entry) {
    return {entry.Index, entry.Offset, entry.Size};
}

// The entries by hash, each hash's in table order.
std::vector<const ListedEntry*> ByHash(const std::vector<ListedEntry>& entries) {
    std::vector<const ListedEntry*> sorted;
    sorted.reserve(entries.size());
    for (const ListedEntry& entry : entries) {
        sorted.push_back(&entry);
    }
    // Stable because duplicates of a hash are paired by position, which must follow the table.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const ListedEntry* a, const ListedEntry* b) { return a->Hash < b->Hash; });
    return sorted;
}

// The occurrence decides among rows of one name and hash; the indices settle the rest.
auto SortKey(const DiffRow& row, std::size_t occurrence) {
    // The view avoids copying names during the sort; it is valid only as long as the row stays
    // where it is.
    return std::make_tuple(std::string_view(row.Name), row.Hash, occurrence);
}
} // namespace

// The comparison must return one answer per pair, in the order of the pairs it was given. The
// pairs point into the two lists, so these must outlive the call.
std::vector<DiffRow> DiffEntries(const std::vector<ListedEntry>& oldEntries,
                                 const std::vector<ListedEntry>& newEntries,
                                 const SameContents& same) {
    const std::vector<const ListedEntry*> olds = ByHash(oldEntries);
    const std::vector<const ListedEntry*> news = ByHash(newEntries);
    std::vector<std::pair<DiffRow, std::size_t>> rows;
    rows.reserve(std::max(olds.size(), news.size()));
    // The pairs of equal size, whose bytes decide, and their rows.
    struct Pending {
        // An index, since the row vector may move its elements as it grows. It holds only until
        // the rows are sorted.
        std::size_t Row;
        ContentPair Pair;
    };
    std::vector<Pending> pending;
    // One hash at a time on both sides: its k-th entry on one side meets the k-th on the other.
    std::size_t o = 0;
    std::size_t n = 0;
    while (o < olds.size() || n < news.size()) {
        // The smallest hash not yet handled; a side that has run out no longer takes part.
        const PathHash hash = n == news.size()   ? olds[o]->Hash
                              : o == olds.size() ? news[n]->Hash
                                                 : std::min(olds[o]->Hash, news[n]->Hash);
        // With old hashes 5, 5, 9 and new 5, 7, hash 5 gives a pair at k = 0 and a removal at k =
        // 1; then 7 is added and 9 removed.
        for (std::size_t k = 0;; ++k) {
            const bool hasOld = o < olds.size() && olds[o]->Hash == hash;
            const bool hasNew = n < news.size() && news[n]->Hash == hash;
            if (!hasOld && !hasNew) {
                break;
            }
            if (hasOld && hasNew) {
                const ListedEntry& oldEntry = *olds[o++];
                const ListedEntry& newEntry = *news[n++];
                if (oldEntry.Size == newEntry.Size) {
                    // The row itself is appended just below, so the current size is its index;
                    // this line has to come first.
                    pending.push_back({rows.size(), {&oldEntry, &newEntry}});
                }
                // Changed is provisional for pairs of equal size and final for the others.
                rows.emplace_back(DiffRow{DiffStatus::Changed, hash, newEntry.Name,
                                          SideOf(oldEntry), SideOf(newEntry)},
                                  k);
            } else if (hasNew) {
                const ListedEntry& newEntry = *news[n++];
                rows.emplace_back(
                    DiffRow{DiffStatus::Added, hash, newEntry.Name, std::nullopt, SideOf(newEntry)},
                    k);
            } else {
                const ListedEntry& oldEntry = *olds[o++];
                rows.emplace_back(DiffRow{DiffStatus::Removed, hash, oldEntry.Name,
                                          SideOf(oldEntry), std::nullopt},
                                  k);
            }
        }
    }
    // Lets the comparison meet the old entries by ascending offset, with the index settling equal
    // offsets. Row travels along, so the answers still find their rows.
    std::sort(pending.begin(), pending.end(), [](const Pending& a, const Pending& b) {
        return std::tie(a.Pair.Old->Offset, a.Pair.Old->Index) <
               std::tie(b.Pair.Old->Offset, b.Pair.Old->Index);
    });
    std::vector<ContentPair> pairs;
    pairs.reserve(pending.size());
    for (const Pending& p : pending) {
        pairs.push_back(p.Pair);
    }
    const std::vector<bool> sameBytes = same(pairs);
    // Has to finish before the rows are sorted, which makes the stored indices meaningless.
    for (std::size_t p = 0; p < pending.size(); ++p) {
        if (sameBytes[p]) {
            rows[pending[p].Row].first.Status = DiffStatus::Same;
        }
    }
    // No two rows share a key, because the occurrence rises with each row of a hash. The order is
    // therefore fixed without a stable sort.
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
        return SortKey(a.first, a.second) < SortKey(b.first, b.second);
    });
    std::vector<DiffRow> sorted;
    sorted.reserve(rows.size());
    for (auto& row : rows) {
        sorted.push_back(std::move(row.first));
    }
    return sorted;
}

bool DiffSummary::Different() const {
    return Counts[static_cast<std::size_t>(DiffStatus::Added)] != 0 ||
           Counts[static_cast<std::size_t>(DiffStatus::Removed)] != 0 ||
           Counts[static_cast<std::size_t>(DiffStatus::Changed)] != 0;
}

// The status tells which side exists: Added rows have only New and Removed rows only Old. A
// changed entry counts with its new size, so one going from 100 to 40 bytes adds 40 to
// BytesChanged.
DiffSummary SummaryOf(const std::vector<DiffRow>& rows) {
    DiffSummary summary;
    for (const DiffRow& row : rows) {
        ++summary.Counts[static_cast<std::size_t>(row.Status)];
        switch (row.Status) {
        case DiffStatus::Added:
            summary.BytesAdded += row.New->Size;
            break;
        case DiffStatus::Removed:
            summary.BytesRemoved += row.Old->Size;
            break;
        case DiffStatus::Changed:
            summary.BytesChanged += row.New->Size;
            break;
        case DiffStatus::Same:
            break;
        }
    }
    return summary;
}

} // namespace gritwheel
