#include "ArchivePairDiff.h"

#include "ContentDigest.h"
#include "EntryListing.h"
#include "RangeCompare.h"
#include "SavedListing.h"
#include "platform/InputFile.h"

#include <algorithm>

namespace gritwheel {

namespace {
// Names the rows the entries' records left unnamed, and puts them in name order; the rows of
// one name keep the hash and occurrence order they came in.
void NameRows(std::vector<DiffRow>& rows, const NameBase& base, const std::string& oldPath,
              const std::string& newPath, bool nameSame, bool oldNamed) {
    for (DiffRow& row : rows) {
        if (row.Status == DiffStatus::Same && !nameSame) {
            continue;
        }
        if (row.Status == DiffStatus::Removed) {
            if (!oldNamed) {
                row.Name = ListedName(base, row.Hash, oldPath);
            }
        } else {
            row.Name = ListedName(base, row.Hash, newPath);
        }
    }
    std::stable_sort(rows.begin(), rows.end(),
                     [](const DiffRow& a, const DiffRow& b) { return a.Name < b.Name; });
}
} // namespace

namespace {
// The rows of the diff, unnamed but for a saved listing's removed ones (`savedListing` tells).
std::vector<DiffRow> UnnamedRows(const std::string& oldPath, const std::string& newPath,
                                 bool& savedListing) {
    const std::vector<ListedEntry> newEntries = ReadRecords(newPath);
    savedListing = IsSavedListing(oldPath);
    const std::vector<ListedEntry> oldEntries =
        savedListing ? ReadSavedListing(oldPath) : ReadRecords(oldPath);
    // Both tables are read before either archive is opened again: on Windows the reader holds
    // its archive alone, and OLD and NEW may be the same file.
    const InputFile newFile(newPath, Sharing::Readers);
    if (savedListing) {
        return DiffEntries(oldEntries, newEntries, [&](const std::vector<ContentPair>& pairs) {
            std::vector<bool> same;
            same.reserve(pairs.size());
            for (const ContentPair& pair : pairs) {
                same.push_back(*pair.Old->Digest ==
                               ContentDigest(newFile, pair.New->Offset, pair.New->Size));
            }
            return same;
        });
    }
    const InputFile oldFile(oldPath, Sharing::Readers);
    return DiffEntries(oldEntries, newEntries, [&](const std::vector<ContentPair>& pairs) {
        std::vector<RangePair> ranges;
        ranges.reserve(pairs.size());
        for (const ContentPair& pair : pairs) {
            ranges.push_back({pair.Old->Offset, pair.New->Offset, pair.New->Size});
        }
        return SameRanges(oldFile, newFile, ranges);
    });
}
} // namespace

std::vector<DiffRow> DiffArchives(const std::string& oldPath, const std::string& newPath,
                                  const NameBase& base, bool nameSame) {
    bool savedListing = false;
    std::vector<DiffRow> rows = UnnamedRows(oldPath, newPath, savedListing);
    NameRows(rows, base, oldPath, newPath, nameSame, savedListing);
    return rows;
}

std::unordered_set<std::uint32_t> ChangedEntries(const std::string& oldPath,
                                                 const std::string& newPath) {
    bool savedListing = false;
    std::unordered_set<std::uint32_t> changed;
    for (const DiffRow& row : UnnamedRows(oldPath, newPath, savedListing)) {
        if (row.Status == DiffStatus::Added || row.Status == DiffStatus::Changed) {
            changed.insert(row.New->Index);
        }
    }
    return changed;
}

} // namespace gritwheel
