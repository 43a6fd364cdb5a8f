#include "UnknownSurvey.h"

#include "platform/PathParts.h"
#include "xpac/ArchiveReader.h"

#include <cstdio>

namespace gritwheel {

ArchiveCoverage SurveyArchive(const std::string& archivePath, const NameBase& base) {
    ArchiveReader reader(AbsolutePath(archivePath));
    ArchiveCoverage coverage;
    coverage.Accepted = reader.Accepted();
    coverage.Entries = reader.EntryCount();
    for (std::uint32_t i = 0; i < coverage.Entries; ++i) {
        const XpacEntry entry = reader.NextEntry();
        if (base.Keys.FirstLine(entry.NameHash)) {
            ++coverage.Named;
            coverage.NamedBytes += entry.DataSize;
        } else {
            coverage.UnknownBytes += entry.DataSize;
            coverage.Unknown.push_back({entry, SniffEntryType(reader.File(), entry)});
        }
    }
    return coverage;
}

std::string PercentText(std::uint64_t part, std::uint64_t whole) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f",
                  whole == 0 ? 0.0
                             : 100.0 * static_cast<double>(part) / static_cast<double>(whole));
    return text;
}

} // namespace gritwheel
