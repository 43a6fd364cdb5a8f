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
#include <utility>

namespace gritwheel {

namespace {
// An entry read and resolved, and where its file goes.
struct PlannedEntry {
    std::uint32_t Index = 0;
    XpacEntry Entry;
    ResolvedEntryName Name;
    std::string Folder; // relative to the output root
    std::string FileName;
    std::string OutPath; // the name the errors give
    bool Selected = true;
};

// What every way of running shares: the open archive, where it goes and what it tells.
class Run {
public:
    Run(const std::string& archivePath, const std::string* outputFolder, const NameBase& base,
        UnpackSink& sink, const UnpackOptions& options)
        : base_(base), sink_(sink), options_(options) {
        std::string outputParent;
        if (outputFolder != nullptr) {
            outputParent = AbsolutePath(*outputFolder);
            RequireFolder(outputParent);
        }
        const std::string path = AbsolutePath(archivePath);
        archive_.emplace(path);
        if (archive_->Accepted()) {
            outRoot_ =
                outputFolder != nullptr ? OutRootIn(outputParent, path) : gritwheel::OutRoot(path);
            count_ = archive_->EntryCount();
        }
    }

    // Its progress callback points at it.
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    bool Accepted() const { return archive_->Accepted(); }
    std::uint32_t Count() const { return count_; }
    unsigned Jobs() const { return options_.Jobs; }
    bool AllRead() const { return read_ == count_; }
    const std::string& OutRoot() const { return outRoot_; }
    const InputFile& File() { return archive_->File(); }
    UnpackSink& Sink() const { return sink_; }
    const CopyProgress& BytesDone() const { return bytesDone_; }

    // Reads the next entry and resolves it.
    PlannedEntry PlanNext() {
        PlannedEntry planned;
        planned.Entry = archive_->NextEntry();
        planned.Index = ++read_;
        planned.Name = ResolveOutputName(base_, planned.Entry.NameHash, outRoot_);
        if (!planned.Name.Known && options_.Extension) {
            planned.Name.Name += options_.Extension(archive_->File(), planned.Entry);
        }
        const std::string entryPath = EntryPath(planned.Name.Name);
        planned.Folder = EntryFolder(entryPath);
        planned.FileName = FilePart(entryPath);
        planned.OutPath = outRoot_ + planned.Folder + planned.FileName;
        if (options_.Selected && !options_.Selected(ReportOf(planned), archive_->File())) {
            planned.Selected = false;
            sink_.EntrySkipped(ReportOf(planned));
        }
        return planned;
    }

    EntryReport ReportOf(const PlannedEntry& planned) const {
        return {planned.Index, count_, planned.Name.Name, planned.Name.Known, planned.Entry};
    }

private:
    const NameBase& base_;
    UnpackSink& sink_;
    const UnpackOptions& options_;
    std::optional<ArchiveReader> archive_;
    std::string outRoot_;
    std::uint32_t count_ = 0;
    std::uint32_t read_ = 0;
    const CopyProgress bytesDone_ = [this](std::uint64_t done, std::uint64_t total) {
        sink_.BytesDone(done, total);
    };
};

// One entry after another on this thread: first those planned already (the first one's start
// told when `headStarted`), then the rest of the archive, unless reading it failed
// (`readFailure`, raised once those before are written).
void InOrder(Run& run, bool writeFiles, std::deque<PlannedEntry> planned = {},
             bool headStarted = false, std::exception_ptr readFailure = nullptr) {
    FolderChain folders(run.OutRoot());
    std::optional<ReadWindow> window;
    if (writeFiles) {
        window.emplace();
    }
    while (!planned.empty() || (!readFailure && !run.AllRead())) {
        const PlannedEntry entry = [&] {
            if (planned.empty()) {
                return run.PlanNext();
            }
            PlannedEntry next = std::move(planned.front());
            planned.pop_front();
            return next;
        }();
        if (!entry.Selected) {
            continue;
        }
        const EntryReport report = run.ReportOf(entry);
        if (!std::exchange(headStarted, false)) {
            run.Sink().EntryStarting(report);
        }
        if (writeFiles) {
            // The file cannot be created without its folder; the folder's reason is the one
            // that tells the user what is wrong (a read-only disk, a link in the way).
            folders.InFolder(entry.Folder, entry.OutPath, [&](const OutputFolder& folder) {
                SaveEntryRange(folder, entry.FileName, entry.OutPath, run.File(),
                               entry.Entry.DataOffset, entry.Entry.DataSize, *window,
                               run.BytesDone());
            });
        }
        run.Sink().EntryDone(report);
    }
    if (readFailure) {
        std::rethrow_exception(readFailure);
    }
}

// Reads and resolves in order on this thread, makes the files on the pool's writers, and tells
// the sink of each entry in order once its file is made, exactly as the plain run would. When
// an entry fails, what the writers made after the last entry told is taken back and the run
// goes on from the failed entry on one writer: a full disk or too many open files, for one,
// may come of the other writers' work, and one writer then meets what the plain run meets.
void OnWriters(Run& run) {
    std::deque<PlannedEntry> unreported;
    bool headStarted = false;
    std::exception_ptr readFailure;
    const unsigned writers = std::min(run.Count(), std::max(1u, run.Jobs()));
    WriterPool pool(run.OutRoot(), run.File(), writers);
    WriterAssignment assignment(writers);
    // Reports the oldest entry; false when `wait` is not set and its file is not yet made, or
    // when it failed.
    bool failed = false;
    const auto reportOldest = [&](bool wait) {
        const PlannedEntry& oldest = unreported.front();
        const EntryReport report = run.ReportOf(oldest);
        if (!headStarted) {
            run.Sink().EntryStarting(report);
            headStarted = true;
        }
        if (!wait && !pool.Finished(oldest.Index)) {
            return false;
        }
        if (!pool.Wait(oldest.Index, run.BytesDone())) {
            failed = true;
            return false;
        }
        pool.Confirm(oldest.Index);
        run.Sink().EntryDone(report);
        headStarted = false;
        unreported.pop_front();
        return true;
    };
    const auto reportAll = [&] {
        pool.Flush();
        while (!unreported.empty() && reportOldest(true)) {
        }
    };
    try {
        while (!failed && !run.AllRead()) {
            try {
                unreported.push_back(run.PlanNext());
            } catch (...) {
                // The entries before it are still written and reported, and may fail first.
                readFailure = std::current_exception();
                break;
            }
            if (!unreported.back().Selected) {
                unreported.pop_back();
                continue;
            }
            PlannedEntry& next = unreported.back();
            const WriterAssignment::Choice choice =
                assignment.For(next.Folder, next.FileName, next.Entry.DataSize);
            if (choice.AfterAllBefore) {
                // Not yet handed over: it waits until every entry before it is made.
                PlannedEntry held = std::move(next);
                unreported.pop_back();
                reportAll();
                unreported.push_back(std::move(held));
                if (failed) {
                    break;
                }
            }
            while (!failed && pool.Full()) {
                pool.Flush();
                reportOldest(true);
            }
            if (failed) {
                break;
            }
            const PlannedEntry& added = unreported.back();
            pool.Add({added.Index, choice.Writer, added.Folder, added.FileName, added.OutPath,
                      added.Entry.DataOffset, added.Entry.DataSize});
            // Once a batch's worth is added, what is made by then is reported.
            if (added.Index % WriterPool::kBatchEntries == 0) {
                while (!unreported.empty() && reportOldest(false)) {
                }
            }
        }
        if (!failed) {
            reportAll();
        }
    } catch (...) {
        pool.Abandon();
        throw;
    }
    if (!failed) {
        pool.Finish();
        if (readFailure) {
            std::rethrow_exception(readFailure);
        }
        return;
    }
    pool.Abandon();
    InOrder(run, true, std::move(unreported), headStarted, readFailure);
}

RunOutcome ReportedRun(const std::string& archivePath, const std::string* outputFolder,
                       const NameBase& base, UnpackSink& sink, bool writeFiles,
                       const UnpackOptions& options) {
    RunOutcome outcome = RunOutcome::Rejected;
    try {
        Run run(archivePath, outputFolder, base, sink, options);
        if (run.Accepted()) {
            if (writeFiles && options.Jobs > 1 && run.Count() > 0) {
                OnWriters(run);
            } else {
                InOrder(run, writeFiles);
            }
            outcome = RunOutcome::Completed;
        }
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
    return std::clamp(std::thread::hardware_concurrency(), 1u, 16u);
}

RunOutcome UnpackArchive(const std::string& archivePath, const NameBase& base, UnpackSink& sink,
                         const UnpackOptions& options) {
    return ReportedRun(archivePath, nullptr, base, sink, true, options);
}

RunOutcome UnpackArchiveInto(const std::string& archivePath, const std::string& outputFolder,
                             const NameBase& base, UnpackSink& sink, const UnpackOptions& options) {
    return ReportedRun(archivePath, &outputFolder, base, sink, true, options);
}

RunOutcome ListArchive(const std::string& archivePath, const NameBase& base, UnpackSink& sink,
                       const EntrySelection& selected) {
    UnpackOptions options;
    options.Selected = selected;
    return ReportedRun(archivePath, nullptr, base, sink, false, options);
}

} // namespace gritwheel
