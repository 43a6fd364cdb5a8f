#pragma once

#include "ArchiveDiff.h"
#include "namebase/NameBase.h"
#include "platform/FileErrors.h"

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

namespace gritwheel {

// An entry's bytes could not be read while two archives were compared: which archive, which
// entry, and the read's own reason beside the fixed text.
class EntryReadError : public StreamReadError {
public:
    EntryReadError(std::string archive, std::uint32_t index, std::uint32_t count, std::string name,
                   std::error_code code)
        : StreamReadError(code), archive_(std::move(archive)), index_(index), count_(count),
          name_(std::move(name)) {}

    const std::string& Archive() const { return archive_; }
    std::uint32_t Index() const { return index_; }
    std::uint32_t Count() const { return count_; }
    const std::string& Name() const { return name_; }

private:
    std::string archive_;
    std::uint32_t index_;
    std::uint32_t count_;
    std::string name_;
};

// The rows of a diff, sorted by name, then hash, then occurrence, each made when asked for:
// they are kept as the two tables' records, 12 bytes a row and its name.
class DiffRows {
public:
    DiffRows(EntryTable oldEntries, EntryTable newEntries, std::vector<DiffPair> rows,
             const DiffSummary& summary);

    std::size_t Count() const { return order_.size(); }
    DiffRow Row(std::size_t row) const;
    // Every entry of both sides counted, the rows left out included.
    const DiffSummary& Summary() const { return summary_; }

private:
    friend DiffRows DiffArchives(const std::string&, const std::string&, const NameBase&, bool);

    EntryTable old_;
    EntryTable new_;
    std::vector<DiffPair> rows_;
    std::vector<NameStore::Place> names_; // by row
    NameStore nameBytes_;
    std::vector<std::uint32_t> order_; // the rows in name order
    DiffSummary summary_;
};

// The diff of two archives, or of a saved listing (IsSavedListing) and an archive: entries of
// equal size are compared by their bytes, or against the listing by their digests. Rows are
// named as `list` names the entries; same rows are kept only `withSame` (naming costs a lookup
// each, and a diff of a patch shows few). Raises what ReadRecords and ReadSavedListing raise,
// and EntryReadError.
DiffRows DiffArchives(const std::string& oldPath, const std::string& newPath, const NameBase& base,
                      bool withSame = true);

// For each entry of the archive at `newPath` (by its 1-based index - 1), a bit: whether the old
// archive (or saved listing) lacks it or holds it with other bytes; unpack's and list's
// --changed-since. Names only an entry that cannot be read. Raises what DiffArchives raises.
std::vector<bool> ChangedEntries(const std::string& oldPath, const std::string& newPath,
                                 const NameBase& base);

// Each entry of the archive at `newPath` (by its 1-based index - 1) as the diff finds it:
// Added, Changed or Same; and the whole diff's summary, the removed entries counted. What a
// browser marks its rows with. Raises what DiffArchives raises.
struct NewEntryStatuses {
    std::vector<DiffStatus> Statuses;
    DiffSummary Summary;
};
NewEntryStatuses StatusesOfNewEntries(const std::string& oldPath, const std::string& newPath,
                                      const NameBase& base);

} // namespace gritwheel
