#pragma once

#include "EntryType.h"
#include "XpacRecords.h"
#include "namebase/NamePattern.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gritwheel {

class InputFile;

// Which entries a run writes or lists, once each is read and resolved. An entry is taken when
// some Only pattern matches its name (any name without Only) and no Exclude pattern does, it
// is unknown when UnknownOnly says so, its bytes show one of Types when there are any, and its
// index is in Changed and in Picked when they are given. The default takes every entry.
struct EntrySelection {
    // Name patterns as NamePattern reads them, over the resolved name with its "/" separators.
    std::vector<std::string> Only;
    std::vector<std::string> Exclude;
    // ASCII letters in the patterns match either case.
    bool IgnoreCase = false;
    bool UnknownOnly = false;
    std::vector<EntryType> Types;
    // For each of the archive's entries, by its 1-based index - 1, whether another archive
    // lacks it or holds it with other bytes (see ChangedEntries in diff/): a bit an entry.
    std::optional<std::vector<bool>> Changed;
    // The entries picked one by one (a browser's selected rows), by 1-based index - 1: a bit
    // an entry, the others left out.
    std::optional<std::vector<bool>> Picked;

    // Whether some entry may be left out; a run that takes all tells no skipped count.
    bool LeavesOut() const;
};

// A selection made ready for one archive: its patterns read once, not for every entry.
class SelectionRule {
public:
    explicit SelectionRule(const EntrySelection& selection);

    // Whether the entry at `index` (1-based), resolved to `name`, is taken. Looks at its bytes
    // in `archive` only when the selection asks for types and nothing else has left it out.
    bool Takes(std::uint32_t index, std::string_view name, bool known, const XpacEntry& entry,
               const InputFile& archive) const;

    // Whether the entry at `index` (1-based) is left out by its index alone (Changed, Picked),
    // before its name or bytes are looked at.
    bool LeavesOutByIndex(std::uint32_t index) const;

private:
    const EntrySelection& selection_;
    std::vector<NamePattern> only_;
    std::vector<NamePattern> exclude_;
};

} // namespace gritwheel
