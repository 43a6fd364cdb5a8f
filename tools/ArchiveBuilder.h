#pragma once

#include "platform/PathHash.h"
#include "xpac/XpacRecords.h"

#include <string>
#include <vector>

namespace gritwheel {

struct BuiltEntry {
    PathHash NameHash = 0;
    std::string Data;
    std::uint32_t ZSize = 0;
    std::uint32_t FifthWord = 0;
};

// The bytes of an archive holding the entries' data one after the other behind the table.
std::string BuildArchive(const std::vector<BuiltEntry>& entries, bool bigEndian);

} // namespace gritwheel
