#pragma once

#include "ArchiveDiff.h"
#include "namebase/NameBase.h"

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

namespace gritwheel {

// The diff of two archives, or of a saved listing (IsSavedListing) and an archive: entries of
// equal size are compared by their bytes, or against the listing by their digests. Rows are
// named as `list` names the entries, same ones only with `nameSame` (naming costs a lookup
// each, and a diff of a patch shows few); unnamed rows come first. Raises what ListEntries,
// ReadSavedListing and the range reads raise.
std::vector<DiffRow> DiffArchives(const std::string& oldPath, const std::string& newPath,
                                  const NameBase& base, bool nameSame = true);

// The entries of the archive at `newPath`, by their 1-based index, that the old archive (or
// saved listing) lacks or holds with other bytes: unpack's and list's --changed-since. Names
// nothing. Raises what DiffArchives raises.
std::unordered_set<std::uint32_t> ChangedEntries(const std::string& oldPath,
                                                 const std::string& newPath);

} // namespace gritwheel
