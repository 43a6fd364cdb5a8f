#pragma once

#include "ListedEntry.h"
#include "namebase/NameBase.h"
#include "platform/FileErrors.h"

#include <string>
#include <vector>

namespace gritwheel {

// An archive whose header is not acceptable, where its entries are wanted.
class ArchiveRejected : public FileError {
public:
    explicit ArchiveRejected(const std::string& path);
};

// The archive's entries, named as `list` names them. Raises ArchiveRejected, CannotOpenFile
// and ArchiveTruncated.
std::vector<ListedEntry> ListEntries(const std::string& archivePath, const NameBase& base);

} // namespace gritwheel
