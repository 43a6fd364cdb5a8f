#pragma once

#include "EntryType.h"
#include "namebase/NameBase.h"
#include "xpac/XpacRecords.h"

#include <cstdint>
#include <string>
#include <vector>

namespace gritwheel {

struct UnknownEntry {
    XpacEntry Entry;
    EntryType Type = EntryType::Unknown;
};

// How much of an archive the list names, and the entries it does not, in table order.
struct ArchiveCoverage {
    bool Accepted = false;
    std::uint32_t Entries = 0;
    std::uint32_t Named = 0;
    std::uint64_t NamedBytes = 0;
    std::uint64_t UnknownBytes = 0;
    std::vector<UnknownEntry> Unknown;
};

// Reads the archive's table, and the first and last bytes of each unknown entry for its type.
// Writes nothing. Raises CannotOpenFile, ArchiveTruncated and StreamReadError.
ArchiveCoverage SurveyArchive(const std::string& archivePath, const NameBase& base);

// Part of a whole as a percentage with one decimal ("72.7"); "0.0" of nothing.
std::string PercentText(std::uint64_t part, std::uint64_t whole);

} // namespace gritwheel
