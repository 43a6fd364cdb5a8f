#include "ArchivePairDiff.h"

#include "ContentDigest.h"
#include "EntryListing.h"
#include "RangeCompare.h"
#include "SavedListing.h"
#include "platform/InputFile.h"

#include <algorithm>
#include <numeric>
#include <tuple>

namespace gritwheel {

namespace {
// Both sides read and matched: the tables, and the rows in hash order.
struct Matched {
    EntryTable Old;
    EntryTable New;
    std::vector<DiffPair> Rows;
};

// As `list` names the entry; one of a saved listing by the listing's own name.
std::string NameOf(const NameBase& base, const EntryTable& side, const std::string& path,
                   std::uint32_t index) {
    if (side.FromListing) {
        return std::string(side.ListedName(index));
    }
    return ListedName(base, side.Entry(index).NameHash, path);
}

Matched Match(const std::string& oldPath, const std::string& newPath, const NameBase& base) {
    Matched matched;
    matched.New = ReadRecords(newPath);
    matched.Old = IsSavedListing(oldPath) ? ReadSavedListing(oldPath) : ReadRecords(oldPath);
    const EntryTable& olds = matched.Old;
    const EntryTable& news = matched.New;
    const auto readError = [&](bool oldSide, std::uint32_t index, const StreamError& error) {
        const EntryTable& side = oldSide ? olds : news;
        const std::string& path = oldSide ? oldPath : newPath;
        return EntryReadError(path, index, side.Count(), NameOf(base, side, path, index),
                              error.Code());
    };
    // Both tables are read before either archive is opened again: on Windows the reader holds
    // its archive alone, and OLD and NEW may be the same file.
    const InputFile newFile(newPath, Sharing::Readers);
    if (olds.FromListing) {
        matched.Rows = MatchEntries(olds, news, [&](std::size_t count, const DiffPairAt& at) {
            std::vector<bool> same(count);
            for (std::size_t p = 0; p < count; ++p) {
                const DiffPair pair = at(p);
                const XpacEntry& entry = news.Entry(pair.New);
                try {
                    same[p] = olds.Digests[pair.Old - 1] ==
                              ContentDigest(newFile, entry.DataOffset, entry.DataSize);
                } catch (const StreamError& error) {
                    throw readError(false, pair.New, error);
                }
            }
            return same;
        });
        return matched;
    }
    const InputFile oldFile(oldPath, Sharing::Readers);
    matched.Rows = MatchEntries(olds, news, [&](std::size_t count, const DiffPairAt& at) {
        try {
            return SameRanges(oldFile, newFile, count, [&](std::size_t p) {
                const DiffPair pair = at(p);
                return RangePair{olds.Entry(pair.Old).DataOffset, news.Entry(pair.New).DataOffset,
                                 news.Entry(pair.New).DataSize};
            });
        } catch (const RangeReadError& error) {
            const DiffPair pair = at(error.Pair());
            throw readError(error.InOldFile(), error.InOldFile() ? pair.Old : pair.New, error);
        }
    });
    return matched;
}
} // namespace

DiffRows::DiffRows(EntryTable oldEntries, EntryTable newEntries, std::vector<DiffPair> rows,
                   const DiffSummary& summary)
    : old_(std::move(oldEntries)), new_(std::move(newEntries)), rows_(std::move(rows)),
      summary_(summary) {}

DiffRow DiffRows::Row(std::size_t row) const {
    const DiffPair& pair = rows_[order_[row]];
    DiffRow shown;
    shown.Status = pair.Status;
    shown.Name = nameBytes_.At(names_[order_[row]]);
    if (pair.Old != 0) {
        const XpacEntry& entry = old_.Entry(pair.Old);
        shown.Hash = entry.NameHash;
        shown.Old = DiffSide{pair.Old, entry};
    }
    if (pair.New != 0) {
        const XpacEntry& entry = new_.Entry(pair.New);
        shown.Hash = entry.NameHash;
        shown.New = DiffSide{pair.New, entry};
    }
    return shown;
}

DiffRows DiffArchives(const std::string& oldPath, const std::string& newPath, const NameBase& base,
                      bool withSame) {
    Matched matched = Match(oldPath, newPath, base);
    const DiffSummary summary = SummaryOf(matched.Rows, matched.Old, matched.New);
    std::vector<DiffPair>& pairs = matched.Rows;
    if (!withSame) {
        std::erase_if(pairs, [](const DiffPair& pair) { return pair.Status == DiffStatus::Same; });
        if (pairs.size() < pairs.capacity() / 2) {
            pairs.shrink_to_fit();
        }
    }
    DiffRows rows(std::move(matched.Old), std::move(matched.New), std::move(pairs), summary);
    rows.names_.reserve(rows.rows_.size());
    for (const DiffPair& pair : rows.rows_) {
        // A removed entry has the old side's name, every other the new side's.
        const std::string name = pair.New == 0 ? NameOf(base, rows.old_, oldPath, pair.Old)
                                               : NameOf(base, rows.new_, newPath, pair.New);
        rows.names_.push_back(rows.nameBytes_.Add(name));
    }
    rows.order_.resize(rows.rows_.size());
    std::iota(rows.order_.begin(), rows.order_.end(), 0u);
    // Among rows of one name and hash, the k-th occurrence has the k-th new index, and the
    // removed ones, which have none, come after the others in their old order.
    const auto key = [&](std::uint32_t row) {
        const DiffPair& pair = rows.rows_[row];
        const XpacEntry& entry =
            pair.New != 0 ? rows.new_.Entry(pair.New) : rows.old_.Entry(pair.Old);
        return std::make_tuple(rows.nameBytes_.At(rows.names_[row]), entry.NameHash,
                               pair.New != 0 ? pair.New : UINT32_MAX, pair.Old);
    };
    std::sort(rows.order_.begin(), rows.order_.end(),
              [&](std::uint32_t a, std::uint32_t b) { return key(a) < key(b); });
    return rows;
}

std::vector<bool> ChangedEntries(const std::string& oldPath, const std::string& newPath,
                                 const NameBase& base) {
    const Matched matched = Match(oldPath, newPath, base);
    std::vector<bool> selected(matched.New.Count());
    for (const DiffPair& pair : matched.Rows) {
        if (pair.Status == DiffStatus::Added || pair.Status == DiffStatus::Changed) {
            selected[pair.New - 1] = true;
        }
    }
    return selected;
}

NewEntryStatuses StatusesOfNewEntries(const std::string& oldPath, const std::string& newPath,
                                      const NameBase& base) {
    const Matched matched = Match(oldPath, newPath, base);
    NewEntryStatuses found;
    found.Summary = SummaryOf(matched.Rows, matched.Old, matched.New);
    found.Statuses.assign(matched.New.Count(), DiffStatus::Same);
    for (const DiffPair& pair : matched.Rows) {
        if (pair.New != 0) {
            found.Statuses[pair.New - 1] = pair.Status;
        }
    }
    return found;
}

} // namespace gritwheel
