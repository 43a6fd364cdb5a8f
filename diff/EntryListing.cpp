#include "EntryListing.h"

#include "platform/PathParts.h"
#include "xpac/ArchiveReader.h"
#include "xpac/OutputNames.h"

namespace gritwheel {

EntryTable ReadRecords(const std::string& archivePath) {
    ArchiveReader archive(archivePath);
    if (!archive.Accepted()) {
        throw ArchiveRejected(archivePath);
    }
    EntryTable table;
    for (std::uint32_t index = 1; index <= archive.EntryCount(); ++index) {
        table.Records.push_back(archive.NextEntry());
    }
    return table;
}

std::string ListedName(const NameBase& base, PathHash hash, const std::string& archivePath) {
    // As the run resolves it: against the output root beside the archive.
    return ResolveOutputName(base, hash, OutRoot(AbsolutePath(archivePath))).Name;
}

} // namespace gritwheel
