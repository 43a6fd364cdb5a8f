#include "UnpackRun.h"

#include "ArchiveReader.h"
#include "OutputFiles.h"
#include "OutputNames.h"
#include "WriterAssignment.h"
#include "WriterPool.h"
#include "platform/FileErrors.h"
#include "platform/Folders.h"
#include "platform/PathParts.h"
#include "platform/RangeCopy.h"

#include <algorithm>
#include <deque>
#include <exception>
#include <optional>
#include <thread>

namespace gritwheel {

namespace {
// Opens the archive of a run into `archive`; the output root it goes to (below `outputFolder`,
// which must exist, when one is given), or nothing when the archive was rejected.
std::optional<std::string> OpenForRun(const std::string& archivePath,
                                      const std::string* outputFolder,
                                      std::optional<ArchiveReader>& archive) {
    std::string outputParent;
    if (outputFolder != nullptr) {
        outputParent = AbsolutePath(*outputFolder);
        RequireFolder(outputParent);
    }
    const std::string path = AbsolutePath(archivePath);
    archive.emplace(path);
    if (!archive->Accepted()) {
        return std::nullopt;
    }
    return outputFolder != nullptr ? OutRootIn(outputParent, path) : OutRoot(path);
}

ResolvedEntryName ResolvedName(const NameBase& base, const XpacEntry& entry,
                               const std::string& outRoot, ArchiveReader& archive,
                               const UnpackOptions& options) {
    ResolvedEntryName name = ResolveOutputName(base, entry.NameHash, outRoot);
    if (!name.Known && options.Extension) {
        name.Name += options.Extension(archive.File(), entry);
    }
    return name;
}

// Ends with the archive closed; the caller reports the outcome. outputFolder: where the
// output root is made; nullptr for beside the archive.
RunOutcome VisitArchive(const std::string& archivePath, const std::string* outputFolder,
                        const NameBase& base, UnpackSink& sink, bool writeFiles,
                        const UnpackOptions& options) {
    std::optional<ArchiveReader> archive;
    const std::optional<std::string> openedRoot = OpenForRun(archivePath, outputFolder, archive);
    if (!openedRoot) {
        return RunOutcome::Rejected;
    }
    const std::string& outRoot = *openedRoot;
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
        const ResolvedEntryName name = ResolvedName(base, entry, outRoot, *archive, options);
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

// The entries read and resolved whose files are not yet reported written, oldest first.
struct ResolvedEntry {
    std::uint32_t Index;
    XpacEntry Entry;
    ResolvedEntryName Name;
};

// Reads and resolves in order on this thread, makes the files on the pool's writers, and tells
// the sink of each entry in order once its file is made, exactly as the plain run would.
RunOutcome UnpackOnWriters(const std::string& archivePath, const std::string* outputFolder,
                           const NameBase& base, UnpackSink& sink, const UnpackOptions& options) {
    std::optional<ArchiveReader> archive;
    const std::optional<std::string> openedRoot = OpenForRun(archivePath, outputFolder, archive);
    if (!openedRoot) {
        return RunOutcome::Rejected;
    }
    const std::string& outRoot = *openedRoot;
    const std::uint32_t count = archive->EntryCount();
    if (count == 0) {
        return RunOutcome::Completed;
    }
    std::deque<ResolvedEntry> unreported;
    bool headStarted = false;
    // The pool goes before the entries it may still be making.
    const unsigned writers = std::min(options.Jobs, count);
    WriterPool pool(outRoot, archive->File(), writers);
    WriterAssignment assignment(writers);
    const CopyProgress bytesDone = [&sink](std::uint64_t done, std::uint64_t total) {
        sink.BytesDone(done, total);
    };
    // Reports the oldest entry; false when `wait` is not set and its file is not yet made.
    const auto reportOldest = [&](bool wait) {
        const ResolvedEntry& oldest = unreported.front();
        const EntryReport report{oldest.Index, count, oldest.Name.Name, oldest.Name.Known,
                                 oldest.Entry};
        if (!headStarted) {
            sink.EntryStarting(report);
            headStarted = true;
        }
        if (!wait && !pool.Finished(oldest.Index)) {
            return false;
        }
        pool.Wait(oldest.Index, bytesDone);
        pool.Confirm(oldest.Index);
        sink.EntryDone(report);
        headStarted = false;
        unreported.pop_front();
        return true;
    };
    const auto reportAll = [&] {
        pool.Flush();
        while (!unreported.empty()) {
            reportOldest(true);
        }
    };
    std::exception_ptr readFailure;
    for (std::uint32_t index = 1; index <= count; ++index) {
        std::optional<ResolvedEntry> next;
        try {
            const XpacEntry entry = archive->NextEntry();
            next.emplace(
                ResolvedEntry{index, entry, ResolvedName(base, entry, outRoot, *archive, options)});
        } catch (...) {
            // The entries before it are still written and reported, and may fail first.
            readFailure = std::current_exception();
            break;
        }
        const std::string entryPath = EntryPath(next->Name.Name);
        std::string entryFolder = EntryFolder(entryPath);
        std::string fileName = FilePart(entryPath);
        const WriterAssignment::Choice choice =
            assignment.For(entryFolder, fileName, next->Entry.DataSize);
        if (choice.AfterAllBefore) {
            reportAll();
        }
        while (pool.Full()) {
            pool.Flush();
            reportOldest(true);
        }
        std::string outPath = outRoot + entryFolder + fileName;
        pool.Add({index, choice.Writer, std::move(entryFolder), std::move(fileName),
                  std::move(outPath), next->Entry.DataOffset, next->Entry.DataSize});
        unreported.push_back(std::move(*next));
        if (index % 64 == 0) {
            while (!unreported.empty() && reportOldest(false)) {
            }
        }
    }
    reportAll();
    if (readFailure) {
        std::rethrow_exception(readFailure);
    }
    return RunOutcome::Completed;
}

RunOutcome ReportedRun(const std::string& archivePath, const std::string* outputFolder,
                       const NameBase& base, UnpackSink& sink, bool writeFiles,
                       const UnpackOptions& options) {
    RunOutcome outcome = RunOutcome::Failed;
    try {
        outcome = writeFiles && options.Jobs > 1
                      ? UnpackOnWriters(archivePath, outputFolder, base, sink, options)
                      : VisitArchive(archivePath, outputFolder, base, sink, writeFiles, options);
    } catch (...) {
        // Whatever ended the run, allocation failure included; the caller still gets the error.
        sink.RunEnded(RunOutcome::Failed);
        throw;
    }
    sink.RunEnded(outcome);
    return outcome;
}
} // namespace

unsigned DefaultJobCount() {
    return std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
}

RunOutcome UnpackArchive(const std::string& archivePath, const NameBase& base, UnpackSink& sink,
                         const UnpackOptions& options) {
    return ReportedRun(archivePath, nullptr, base, sink, true, options);
}

RunOutcome UnpackArchiveInto(const std::string& archivePath, const std::string& outputFolder,
                             const NameBase& base, UnpackSink& sink, const UnpackOptions& options) {
    return ReportedRun(archivePath, &outputFolder, base, sink, true, options);
}

RunOutcome ListArchive(const std::string& archivePath, const NameBase& base, UnpackSink& sink) {
    return ReportedRun(archivePath, nullptr, base, sink, false, {});
}

} // namespace gritwheel
