#include "UnpackRun.h"

#include "ArchiveReader.h"
#include "OutputFiles.h"
#include "OutputNames.h"
#include "platform/FileErrors.h"
#include "platform/Folders.h"
#include "platform/PathParts.h"
#include "platform/RangeCopy.h"

#include <optional>

namespace gritwheel {

namespace {
// Ends with the archive closed; the caller reports the outcome. outputFolder: where the
// output root is made; nullptr for beside the archive.
RunOutcome VisitArchive(const std::string& archivePath, const std::string* outputFolder,
                        const NameBase& base, UnpackSink& sink, bool writeFiles,
                        const UnknownExtension& unknownExtension) {
    std::string outputParent;
    if (outputFolder != nullptr) {
        outputParent = AbsolutePath(*outputFolder);
        RequireFolder(outputParent);
    }
    const std::string path = AbsolutePath(archivePath);
    std::optional<ArchiveReader> archive(std::in_place, path);
    if (!archive->Accepted()) {
        return RunOutcome::Rejected;
    }
    const std::string outRoot =
        outputFolder != nullptr ? OutRootIn(outputParent, path) : OutRoot(path);
    FolderChain folders(outRoot);
    std::optional<ReadWindow> window;
    if (writeFiles) {
        window.emplace();
    }
    const CopyProgress bytesDone = [&sink](std::uint64_t done, std::uint64_t total) {
        sink.BytesDone(done, total);
    };
    const std::uint32_t count = archive->EntryCount();
    for (std::uint32_t index = 1; index <= count; ++index) {
        const XpacEntry entry = archive->NextEntry();
        ResolvedEntryName name = ResolveOutputName(base, entry.NameHash, outRoot);
        if (!name.Known && unknownExtension) {
            name.Name += unknownExtension(archive->File(), entry);
        }
        const EntryReport report{index, count, name.Name, name.Known, entry};
        sink.EntryStarting(report);
        if (writeFiles) {
            const std::string entryPath = EntryPath(name.Name);
            const std::string entryFolder = EntryFolder(entryPath);
            const std::string outPath = outRoot + entryFolder + FilePart(entryPath);
            // The file cannot be created without its folder; the folder's reason is the one
            // that tells the user what is wrong (a read-only disk, a link in the way).
            const OutputFolder& folder = folders.Below(entryFolder, outPath);
            SaveEntryRange(folder, FilePart(entryPath), outPath, archive->File(), entry.DataOffset,
                           entry.DataSize, *window, bytesDone);
        }
        sink.EntryDone(report);
    }
    return RunOutcome::Completed;
}

RunOutcome ReportedRun(const std::string& archivePath, const std::string* outputFolder,
                       const NameBase& base, UnpackSink& sink, bool writeFiles,
                       const UnknownExtension& unknownExtension) {
    RunOutcome outcome = RunOutcome::Failed;
    try {
        outcome = VisitArchive(archivePath, outputFolder, base, sink, writeFiles, unknownExtension);
    } catch (...) {
        // Whatever ended the run, allocation failure included; the caller still gets the error.
        sink.RunEnded(RunOutcome::Failed);
        throw;
    }
    sink.RunEnded(outcome);
    return outcome;
}
} // namespace

RunOutcome UnpackArchive(const std::string& archivePath, const NameBase& base, UnpackSink& sink,
                         const UnknownExtension& unknownExtension) {
    return ReportedRun(archivePath, nullptr, base, sink, true, unknownExtension);
}

RunOutcome UnpackArchiveInto(const std::string& archivePath, const std::string& outputFolder,
                             const NameBase& base, UnpackSink& sink,
                             const UnknownExtension& unknownExtension) {
    return ReportedRun(archivePath, &outputFolder, base, sink, true, unknownExtension);
}

RunOutcome ListArchive(const std::string& archivePath, const NameBase& base, UnpackSink& sink) {
    return ReportedRun(archivePath, nullptr, base, sink, false, {});
}

} // namespace gritwheel
