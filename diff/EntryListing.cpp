#include "EntryListing.h"

#include "xpac/UnpackRun.h"

namespace gritwheel {

namespace {
class Collector : public UnpackSink {
public:
    explicit Collector(std::vector<ListedEntry>& entries) : entries_(entries) {}

    void EntryStarting(const EntryReport& report) override {
        entries_.push_back({report.Index, report.Entry.NameHash, report.Name, report.Known,
                            report.Entry.DataOffset, report.Entry.DataSize, report.Entry.ZSize,
                            std::nullopt});
    }
    void BytesDone(std::uint64_t, std::uint64_t) override {}
    void EntryDone(const EntryReport&) override {}
    void RunEnded(RunOutcome) override {}

private:
    std::vector<ListedEntry>& entries_;
};
} // namespace

std::vector<ListedEntry> ListEntries(const std::string& archivePath, const NameBase& base) {
    std::vector<ListedEntry> entries;
    Collector collector(entries);
    if (ListArchive(archivePath, base, collector) == RunOutcome::Rejected) {
        throw ArchiveRejected(archivePath);
    }
    return entries;
}

} // namespace gritwheel
