#include "ArchiveDiff.h"

#include <algorithm>
#include <map>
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

// Each hash's entries in table order.
std::map<PathHash, std::vector<const ListedEntry*>>
ByHash(const std::vector<ListedEntry>& entries) {
    std::map<PathHash, std::vector<const ListedEntry*>> byHash;
    for (const ListedEntry& entry : entries) {
        byHash[entry.Hash].push_back(&entry);
    }
    return byHash;
}

// The occurrence decides among rows of one name and hash; the indices settle the rest.
auto SortKey(const DiffRow& row, std::size_t occurrence) {
    return std::make_tuple(std::string_view(row.Name), row.Hash, occurrence);
}
} // namespace

std::vector<DiffRow> DiffEntries(const std::vector<ListedEntry>& oldEntries,
                                 const std::vector<ListedEntry>& newEntries,
                                 const SameContent& same) {
    const auto oldByHash = ByHash(oldEntries);
    const auto newByHash = ByHash(newEntries);
    std::vector<std::pair<DiffRow, std::size_t>> rows;
    const auto add = [&](DiffRow row, std::size_t occurrence) {
        rows.emplace_back(std::move(row), occurrence);
    };
    for (const auto& [hash, news] : newByHash) {
        const auto found = oldByHash.find(hash);
        const std::size_t olds = found == oldByHash.end() ? 0 : found->second.size();
        for (std::size_t k = 0; k < news.size(); ++k) {
            const ListedEntry& newEntry = *news[k];
            if (k >= olds) {
                add({DiffStatus::Added, hash, newEntry.Name, std::nullopt, SideOf(newEntry)}, k);
                continue;
            }
            const ListedEntry& oldEntry = *found->second[k];
            const bool equal = oldEntry.Size == newEntry.Size && same(oldEntry, newEntry);
            add({equal ? DiffStatus::Same : DiffStatus::Changed, hash, newEntry.Name,
                 SideOf(oldEntry), SideOf(newEntry)},
                k);
        }
    }
    for (const auto& [hash, olds] : oldByHash) {
        const auto found = newByHash.find(hash);
        const std::size_t news = found == newByHash.end() ? 0 : found->second.size();
        for (std::size_t k = news; k < olds.size(); ++k) {
            add({DiffStatus::Removed, hash, olds[k]->Name, SideOf(*olds[k]), std::nullopt}, k);
        }
    }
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
