#include "ArchiveDiff.h"

#include <algorithm>
#include <numeric>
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
// The entries' indices by hash, each hash's in table order.
std::vector<std::uint32_t> ByHash(const EntryTable& table) {
    std::vector<std::uint32_t> sorted(table.Count());
    std::iota(sorted.begin(), sorted.end(), 1u);
    std::sort(sorted.begin(), sorted.end(), [&](std::uint32_t a, std::uint32_t b) {
        return std::tie(table.Entry(a).NameHash, a) < std::tie(table.Entry(b).NameHash, b);
    });
    return sorted;
}

// One hash at a time on both sides: its k-th entry on one side meets the k-th on the other.
template <typename Row>
void WalkByHash(const EntryTable& oldEntries, const EntryTable& newEntries,
                const std::vector<std::uint32_t>& olds, const std::vector<std::uint32_t>& news,
                const Row& row) {
    std::size_t o = 0;
    std::size_t n = 0;
    const auto oldHash = [&] { return oldEntries.Entry(olds[o]).NameHash; };
    const auto newHash = [&] { return newEntries.Entry(news[n]).NameHash; };
    while (o < olds.size() || n < news.size()) {
        const PathHash hash = n == news.size()   ? oldHash()
                              : o == olds.size() ? newHash()
                                                 : std::min(oldHash(), newHash());
        for (;;) {
            const bool hasOld = o < olds.size() && oldHash() == hash;
            const bool hasNew = n < news.size() && newHash() == hash;
            if (!hasOld && !hasNew) {
                break;
            }
            row(hasOld ? olds[o++] : 0, hasNew ? news[n++] : 0);
        }
    }
}
} // namespace

std::vector<DiffPair> MatchEntries(const EntryTable& oldEntries, const EntryTable& newEntries,
                                   const SameContents& same) {
    std::vector<DiffPair> rows;
    // The pairs of equal size, whose bytes decide, by their rows.
    std::vector<std::uint32_t> pending;
    {
        const std::vector<std::uint32_t> olds = ByHash(oldEntries);
        const std::vector<std::uint32_t> news = ByHash(newEntries);
        std::size_t count = 0;
        WalkByHash(oldEntries, newEntries, olds, news,
                   [&](std::uint32_t, std::uint32_t) { ++count; });
        rows.reserve(count);
        pending.reserve(std::min(olds.size(), news.size()));
        WalkByHash(oldEntries, newEntries, olds, news, [&](std::uint32_t o, std::uint32_t n) {
            DiffStatus status = DiffStatus::Changed;
            if (o == 0) {
                status = DiffStatus::Added;
            } else if (n == 0) {
                status = DiffStatus::Removed;
            } else if (oldEntries.Entry(o).DataSize == newEntries.Entry(n).DataSize) {
                pending.push_back(static_cast<std::uint32_t>(rows.size()));
            }
            rows.push_back({o, n, status});
        });
    }
    std::sort(pending.begin(), pending.end(), [&](std::uint32_t a, std::uint32_t b) {
        const std::uint32_t oldA = rows[a].Old;
        const std::uint32_t oldB = rows[b].Old;
        return std::tie(oldEntries.Entry(oldA).DataOffset, oldA) <
               std::tie(oldEntries.Entry(oldB).DataOffset, oldB);
    });
    const std::vector<bool> sameBytes =
        same(pending.size(), [&](std::size_t pair) { return rows[pending[pair]]; });
    for (std::size_t p = 0; p < pending.size(); ++p) {
        if (sameBytes[p]) {
            rows[pending[p]].Status = DiffStatus::Same;
        }
    }
    return rows;
}

bool DiffSummary::Different() const {
    return Counts[static_cast<std::size_t>(DiffStatus::Added)] != 0 ||
           Counts[static_cast<std::size_t>(DiffStatus::Removed)] != 0 ||
           Counts[static_cast<std::size_t>(DiffStatus::Changed)] != 0;
}

DiffSummary SummaryOf(const std::vector<DiffPair>& pairs, const EntryTable& oldEntries,
                      const EntryTable& newEntries) {
    DiffSummary summary;
    for (const DiffPair& pair : pairs) {
        ++summary.Counts[static_cast<std::size_t>(pair.Status)];
        switch (pair.Status) {
        case DiffStatus::Added:
            summary.BytesAdded += newEntries.Entry(pair.New).DataSize;
            break;
        case DiffStatus::Removed:
            summary.BytesRemoved += oldEntries.Entry(pair.Old).DataSize;
            break;
        case DiffStatus::Changed:
            summary.BytesChanged += newEntries.Entry(pair.New).DataSize;
            break;
        case DiffStatus::Same:
            break;
        }
    }
    return summary;
}

} // namespace gritwheel
