#include "ArchivePairDiff.h"

#include "ContentDigest.h"
#include "EntryListing.h"
#include "RangeCompare.h"
#include "SavedListing.h"
#include "platform/InputFile.h"

namespace gritwheel {

std::vector<DiffRow> DiffArchives(const std::string& oldPath, const std::string& newPath,
                                  const NameBase& base) {
    const std::vector<ListedEntry> newEntries = ListEntries(newPath, base);
    const InputFile newFile(newPath, Sharing::Readers);
    if (IsSavedListing(oldPath)) {
        const std::vector<ListedEntry> oldEntries = ReadSavedListing(oldPath);
        return DiffEntries(oldEntries, newEntries, [&](const ListedEntry& o, const ListedEntry& n) {
            return *o.Digest == ContentDigest(newFile, n.Offset, n.Size);
        });
    }
    const std::vector<ListedEntry> oldEntries = ListEntries(oldPath, base);
    const InputFile oldFile(oldPath, Sharing::Readers);
    return DiffEntries(oldEntries, newEntries, [&](const ListedEntry& o, const ListedEntry& n) {
        return SameBytes(oldFile, o.Offset, newFile, n.Offset, n.Size);
    });
}

} // namespace gritwheel
