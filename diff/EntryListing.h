#pragma once

#include "ListedEntry.h"
#include "namebase/NameBase.h"
#include "xpac/ArchiveRejected.h"
#include "xpac/UnpackRun.h"

#include <string>
#include <vector>

namespace gritwheel {

// The archive's entries, named as `list` names them; with `selected`, those it selects, and
// `skipped`, when given, counts the others. Raises ArchiveRejected, CannotOpenFile and
// ArchiveTruncated.
std::vector<ListedEntry> ListEntries(const std::string& archivePath, const NameBase& base,
                                     const EntrySelection& selected = {},
                                     std::uint32_t* skipped = nullptr);

// The archive's records alone, unnamed, in table order. Raises what ListEntries raises.
std::vector<ListedEntry> ReadRecords(const std::string& archivePath);

// The name `list` gives an entry of the archive at `archivePath`.
std::string ListedName(const NameBase& base, PathHash hash, const std::string& archivePath);

} // namespace gritwheel
