#pragma once

#include "EntryTable.h"
#include "namebase/NameBase.h"
#include "xpac/ArchiveRejected.h"

#include <string>

namespace gritwheel {

// The archive's records alone, unnamed, in table order. Raises ArchiveRejected, CannotOpenFile
// and ArchiveTruncated.
EntryTable ReadRecords(const std::string& archivePath);

// The name `list` gives an entry of the archive at `archivePath`.
std::string ListedName(const NameBase& base, PathHash hash, const std::string& archivePath);

} // namespace gritwheel
