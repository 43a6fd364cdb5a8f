#pragma once

#include "namebase/NameBase.h"
#include "xpac/EntryType.h"
#include "xpac/XpacRecords.h"

#include <cstdint>
#include <functional>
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
};

// Reads the archive's table for the counts, handed to `counted`, then again for the unknown
// entries, each with the type its first and last bytes show, handed to `each` as it is read, in
// table order: nothing is kept of an entry. Neither is called for a rejected archive. Writes
// nothing. Raises CannotOpenFile, ArchiveTruncated and StreamReadError.
using CoverageSink = std::function<void(const ArchiveCoverage&)>;
using UnknownEntrySink = std::function<void(const UnknownEntry&)>;
ArchiveCoverage SurveyArchive(const std::string& archivePath, const NameBase& base,
                              const CoverageSink& counted, const UnknownEntrySink& each);

// Part of a whole as a percentage with one decimal ("72.7"); "0.0" of nothing.
std::string PercentText(std::uint64_t part, std::uint64_t whole);

} // namespace gritwheel
