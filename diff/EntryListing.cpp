/*
 * Turns an archive into a vector of ListedEntry, either through a listing run that resolves names
 * or from the bare records. ListEntries hands ListArchive a sink that gathers the entries as they
 * are reported. ReadRecords walks the reader itself and leaves the names empty, so that ListedName
 * can supply them later for just the rows that need one. Both throw ArchiveRejected when the
 * archive is not accepted.
 */
#include "EntryListing.h"

#include "platform/PathParts.h"
#include "xpac/ArchiveReader.h"
#include "xpac/OutputNames.h"

namespace gritwheel {

namespace {
// Writes straight into the caller's vector and counter, which it does not own, so both must
// outlive the run.
class Collector : public UnpackSink {
public:
    Collector(std::vector<ListedEntry>& entries, std::uint32_t* skipped)
        : entries_(entries), skipped_(skipped) {}

    void EntryStarting(const EntryReport& report) override {
        entries_.push_back({report.Index, report.Entry.NameHash, report.Name, report.Known,
                            report.Entry.DataOffset, report.Entry.DataSize, report.Entry.ZSize,
                            std::nullopt});
    }
    void BytesDone(std::uint64_t, std::uint64_t) override {}
    void EntryDone(const EntryReport&) override {}
    void RunEnded(RunOutcome) override {}
    void EntrySkipped(const EntryReport&) override {
        if (skipped_ != nullptr) {
            // Adds to the value the caller passed in, which is not set to zero here.
            ++*skipped_;
        }
    }

private:
    std::vector<ListedEntry>& entries_;
    std::uint32_t* skipped_;
};
} // namespace

std::vector<ListedEntry> ListEntries(const std::string& archivePath, const NameBase& base,
                                     const EntrySelection& selected, std::uint32_t* skipped) {
    std::vector<ListedEntry> entries;
    Collector collector(entries, skipped);
    if (ListArchive(archivePath, base, collector, selected) == RunOutcome::Rejected) {
        throw ArchiveRejected(archivePath);
    }
    return entries;
}

std::vector<ListedEntry> ReadRecords(const std::string& archivePath) {
    ArchiveReader archive(archivePath);
    if (!archive.Accepted()) {
        throw ArchiveRejected(archivePath);
    }
    std::vector<ListedEntry> entries;
    entries.reserve(archive.EntryCount());
    for (std::uint32_t index = 1; index <= archive.EntryCount(); ++index) {
        // NextEntry takes no index, so it is called exactly once per record, and `index` counts
        // along from 1.
        const XpacEntry entry = archive.NextEntry();
        entries.push_back({index,
                           entry.NameHash,
                           {},
                           false,
                           entry.DataOffset,
                           entry.DataSize,
                           entry.ZSize,
                           std::nullopt});
    }
    return entries;
}

std::string ListedName(const NameBase& base, PathHash hash, const std::string& archivePath) {
    // As the run resolves it: against the output root beside the archive.
    return ResolveOutputName(base, hash, OutRoot(AbsolutePath(archivePath))).Name;
}

} // namespace gritwheel
