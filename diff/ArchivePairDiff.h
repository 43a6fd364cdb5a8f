#pragma once

#include "ArchiveDiff.h"
#include "namebase/NameBase.h"

#include <string>
#include <vector>

namespace gritwheel {

// The diff of two archives, or of a saved listing (IsSavedListing) and an archive: entries of
// equal size are compared by their bytes, or against the listing by their digests. Raises what
// ListEntries, ReadSavedListing and the range reads raise.
std::vector<DiffRow> DiffArchives(const std::string& oldPath, const std::string& newPath,
                                  const NameBase& base);

} // namespace gritwheel
