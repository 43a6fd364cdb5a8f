#include "UnpackRun.h"

#include "ArchiveReader.h"
#include "OutputPlacement.h"
#include "platform/FileErrors.h"
#include "platform/PathParts.h"
#include "platform/RangeCopy.h"

#include <optional>

namespace gritwheel {

namespace {
RunOutcome VisitArchive(const std::string& archivePath, const NameBase& base, UnpackSink& sink,
                        bool writeFiles) {
    const std::string path = AbsolutePath(archivePath);
    std::optional<ArchiveReader> archive(std::in_place, path);
    if (!archive->Accepted()) {
        archive.reset();
        sink.RunEnded(RunOutcome::Rejected);
        return RunOutcome::Rejected;
    }
    const std::string outRoot = OutRoot(path);
    FolderChain folders(outRoot);
    std::optional<ReadWindow> window;
    if (writeFiles) {
        window.emplace();
    }
    const std::uint32_t count = archive->EntryCount();
    for (std::uint32_t index = 1; index <= count; ++index) {
        const XpacEntry entry = archive->NextEntry();
        const ResolvedEntryName name = ResolveOutputName(base, entry.NameHash, outRoot);
        sink.EntryStarting({index, count, name.Name, name.Known, entry});
        if (writeFiles) {
            const std::string entryPath = EntryPath(name.Name);
            const std::string entryFolder = EntryFolder(entryPath);
            const std::string outPath = outRoot + entryFolder + FilePart(entryPath);
            // The file cannot be created without its folder; the folder's reason is the one
            // that tells the user what is wrong (a read-only disk, a link in the way).
            const OutputFolder& folder = folders.Below(entryFolder, outPath);
            SaveEntryRange(folder, FilePart(entryPath), outPath, archive->File(), entry.DataOffset,
                           entry.DataSize, *window);
        }
        sink.LetEventsRun();
    }
    archive.reset();
    sink.RunEnded(RunOutcome::Completed);
    return RunOutcome::Completed;
}
} // namespace

RunOutcome UnpackArchive(const std::string& archivePath, const NameBase& base, UnpackSink& sink) {
    return VisitArchive(archivePath, base, sink, true);
}

RunOutcome ListArchive(const std::string& archivePath, const NameBase& base, UnpackSink& sink) {
    return VisitArchive(archivePath, base, sink, false);
}

} // namespace gritwheel
