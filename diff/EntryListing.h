#pragma once

#include "ListedEntry.h"
#include "namebase/NameBase.h"
#include "xpac/ArchiveRejected.h"

#include <string>
#include <vector>

namespace gritwheel {

// The archive's entries, named as `list` names them. Raises ArchiveRejected, CannotOpenFile
// and ArchiveTruncated.
std::vector<ListedEntry> ListEntries(const std::string& archivePath, const NameBase& base);

} // namespace gritwheel
