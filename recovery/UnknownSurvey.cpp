/*
 * Walks an archive's entry table twice: first to total the named and unknown entries and bytes,
 * then, once the totals are handed on, to pass on each unknown entry with its sniffed type.
 */
#include "UnknownSurvey.h"

#include "platform/PathParts.h"
#include "xpac/ArchiveReader.h"

#include <cstdio>

namespace gritwheel {

ArchiveCoverage SurveyArchive(const std::string& archivePath, const NameBase& base,
                              const CoverageSink& counted, const UnknownEntrySink& each) {
    ArchiveCoverage coverage;
    {
        ArchiveReader reader(AbsolutePath(archivePath));
        coverage.Accepted = reader.Accepted();
        if (!coverage.Accepted) {
            return coverage;
        }
        coverage.Entries = reader.EntryCount();
        for (std::uint32_t i = 0; i < coverage.Entries; ++i) {
            const XpacEntry entry = reader.NextEntry();
            if (base.Keys.FirstLine(entry.NameHash)) {
                ++coverage.Named;
                coverage.NamedBytes += entry.DataSize;
            } else {
                coverage.UnknownBytes += entry.DataSize;
            }
        }
    }
    // The first reader is closed by the block above, so the callback runs with no reader open and
    // the totals are final.
    counted(coverage);
    // The table again, so that no entry is kept between the counts and the rows.
    ArchiveReader reader(AbsolutePath(archivePath));
    for (std::uint32_t i = 0; i < coverage.Entries; ++i) {
        const XpacEntry entry = reader.NextEntry();
        if (!base.Keys.FirstLine(entry.NameHash)) {
            each({entry, SniffEntryType(reader.File(), entry)});
        }
    }
    return coverage;
}

std::string PercentText(std::uint64_t part, std::uint64_t whole) {
    char text[32];
    // A whole of 0 is caught before the division. For 8 of 11 the quotient is 72.727..., printed
    // as "72.7".
    std::snprintf(text, sizeof text, "%.1f",
                  whole == 0 ? 0.0
                             : 100.0 * static_cast<double>(part) / static_cast<double>(whole));
    return text;
}

} // namespace gritwheel
