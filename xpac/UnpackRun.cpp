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
#include <exception>
#include <optional>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

namespace gritwheel {

namespace {
// An entry read and resolved, and where its file goes.
struct PlannedEntry {
    std::uint32_t Index = 0;
    XpacEntry Entry;
    ResolvedEntryName Name;
    EntryPlace Place;
    bool Selected = true;
    std::uint32_t Job = 0; // its number among the entries handed to the writers
};

// The entries read and not yet reported, oldest first, in places used again and again: their
// texts keep their room, so that reading an entry makes no strings, and stay where they are
// while the writers use them.
class PlannedEntries {
public:
    explicit PlannedEntries(std::size_t capacity) : places_(capacity) {}

    bool empty() const { return size_ == 0; }
    std::size_t size() const { return size_; }
    PlannedEntry& front() { return places_[head_]; }
    PlannedEntry& back() { return places_[(head_ + size_ - 1) % places_.size()]; }
    // The next place at the back, holding what an earlier entry left there.
    PlannedEntry& push_back() {
        if (size_ == places_.size()) {
            throw std::logic_error("more entries read ahead than the writers take");
        }
        ++size_;
        return back();
    }
    void pop_front() {
        head_ = (head_ + 1) % places_.size();
        --size_;
    }
    void pop_back() { --size_; }

private:
    std::vector<PlannedEntry> places_;
    std::size_t head_ = 0;
    std::size_t size_ = 0;
};

// What every way of running shares: the open archive, where it goes and what it tells.
class ArchiveRun {
public:
    ArchiveRun(const std::string& archivePath, const std::string* outputFolder,
               const NameBase& base, UnpackSink& sink, const UnpackOptions& options)
        : base_(base), sink_(sink), options_(options), selection_(options.Selection),
          selects_(options.Selection.LeavesOut()) {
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
            sink_.ArchiveOpened(archive_->File());
        }
    }

    // Its progress callback points at it.
    ArchiveRun(const ArchiveRun&) = delete;
    ArchiveRun& operator=(const ArchiveRun&) = delete;

    bool Accepted() const { return archive_->Accepted(); }
    std::uint32_t Count() const { return count_; }
    unsigned Jobs() const { return options_.Jobs; }
    bool AllRead() const { return read_ == count_; }
    const std::string& OutRoot() const { return outRoot_; }
    const InputFile& File() { return archive_->File(); }
    UnpackSink& Sink() const { return sink_; }
    const CopyProgress& BytesDone() const { return bytesDone_; }

    // Reads the next entry and resolves it into `planned`.
    void PlanNext(PlannedEntry& planned) {
        planned.Entry = archive_->NextEntry();
        planned.Index = ++read_;
        planned.Selected = true;
        ResolveOutputNameInto(base_, planned.Entry.NameHash, outRoot_, planned.Name);
        // An entry its index leaves out is not sniffed: a browser's few picked rows cost no
        // read of every other unknown entry.
        const bool leftOutByIndex = selects_ && selection_.LeavesOutByIndex(planned.Index);
        if (!planned.Name.Known && options_.TypedUnknowns && !leftOutByIndex) {
            planned.Name.Name += TypeExtension(SniffEntryType(archive_->File(), planned.Entry));
        }
        if (leftOutByIndex ||
            (selects_ && !selection_.Takes(planned.Index, planned.Name.Name, planned.Name.Known,
                                           planned.Entry, archive_->File()))) {
            planned.Selected = false;
            sink_.EntrySkipped(ReportOf(planned));
            return;
        }
        // Only an entry that is written needs its place.
        PlaceEntry(outRoot_, planned.Name.Name, planned.Place);
    }

    EntryReport ReportOf(const PlannedEntry& planned) const {
        return {planned.Index, count_, planned.Name.Name, planned.Name.Known, planned.Entry};
    }

private:
    const NameBase& base_;
    UnpackSink& sink_;
    const UnpackOptions& options_;
    const SelectionRule selection_;
    const bool selects_;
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
void RunOnThisThread(ArchiveRun& run, bool writeFiles, PlannedEntries* planned = nullptr,
                     bool headStarted = false, std::exception_ptr readFailure = nullptr) {
    FolderChain folders(run.OutRoot());
    std::optional<ReadWindow> window;
    if (writeFiles) {
        window.emplace();
    }
    PlannedEntry next;
    while ((planned != nullptr && !planned->empty()) || (!readFailure && !run.AllRead())) {
        const bool earlier = planned != nullptr && !planned->empty();
        if (!earlier) {
            run.PlanNext(next);
        }
        const PlannedEntry& entry = earlier ? planned->front() : next;
        if (entry.Selected) {
            const EntryReport report = run.ReportOf(entry);
            if (!std::exchange(headStarted, false)) {
                run.Sink().EntryStarting(report);
            }
            if (writeFiles) {
                // The file cannot be created without its folder; the folder's reason is the
                // one that tells the user what is wrong (a read-only disk, a link in the way).
                const EntryPlace& place = entry.Place;
                folders.InFolder(place.Folder, place.OutPath, [&](const OutputFolder& folder) {
                    SaveEntryRange(folder, place.FileName, place.OutPath, run.File(),
                                   entry.Entry.DataOffset, entry.Entry.DataSize, *window,
                                   run.BytesDone());
                });
            }
            run.Sink().EntryDone(report);
        }
        if (earlier) {
            planned->pop_front();
        }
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
void RunOnWriters(ArchiveRun& run) {
    bool headStarted = false;
    std::exception_ptr readFailure;
    const unsigned writers = std::min(run.Count(), std::max(1u, run.Jobs()));
    // Every entry handed over and one more being read, or the whole archive's if it is smaller.
    PlannedEntries unreported(std::min(WriterPool::EntriesInFlight(writers), run.Count()) + 1);
    WriterPool pool(run.OutRoot(), run.File(), writers);
    WriterAssignment assignment(writers);
    bool failed = false;
    // Tells the sink of the oldest entries, as many as are made by now, and of the start of the
    // next one; with `wait`, waits for the oldest first. Leaves `keep` entries unreported.
    const auto report = [&](bool wait, std::size_t keep = 0) {
        if (unreported.size() <= keep) {
            return;
        }
        if (!headStarted) {
            run.Sink().EntryStarting(run.ReportOf(unreported.front()));
            headStarted = true;
        }
        if (wait || pool.Failing()) {
            pool.Flush();
            if (!pool.Wait(unreported.front().Job, run.BytesDone())) {
                failed = true;
                return;
            }
        }
        const std::uint32_t through = pool.WrittenThrough();
        while (unreported.size() > keep && unreported.front().Job <= through) {
            const PlannedEntry& oldest = unreported.front();
            const EntryReport done = run.ReportOf(oldest);
            if (!headStarted) {
                run.Sink().EntryStarting(done);
            }
            pool.Confirm(oldest.Job);
            run.Sink().EntryDone(done);
            headStarted = false;
            unreported.pop_front();
        }
        if (unreported.size() > keep && !headStarted) {
            run.Sink().EntryStarting(run.ReportOf(unreported.front()));
            headStarted = true;
        }
    };
    // Every entry but the last `keep` told, however long it takes.
    const auto reportAll = [&](std::size_t keep = 0) {
        while (!failed && unreported.size() > keep) {
            report(true, keep);
        }
    };
    try {
        while (!failed && !run.AllRead()) {
            PlannedEntry& next = unreported.push_back();
            try {
                run.PlanNext(next);
            } catch (...) {
                // The entries before it are still written and reported, and may fail first.
                unreported.pop_back();
                readFailure = std::current_exception();
                break;
            }
            if (!next.Selected) {
                unreported.pop_back();
                continue;
            }
            const EntryPlace& place = next.Place;
            const WriterAssignment::Choice choice =
                assignment.For(place.Folder, place.FileName, next.Entry.DataSize);
            if (choice.AfterAllBefore) {
                // Not yet handed over: it waits until every entry before it is made.
                reportAll(1);
                if (failed) {
                    break;
                }
            }
            while (!failed && pool.Full(choice.Writer)) {
                report(true, 1);
            }
            if (failed) {
                break;
            }
            next.Job = pool.Add({choice.Writer, place.Folder, place.FileName, place.OutPath,
                                 next.Entry.DataOffset, next.Entry.DataSize});
            // Once a batch's worth is added, what is made by then is reported.
            if (next.Job % WriterPool::kBatchEntries == 0) {
                report(false);
            }
        }
        reportAll();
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
    RunOnThisThread(run, true, &unreported, headStarted, readFailure);
}

RunOutcome ReportedRun(const std::string& archivePath, const std::string* outputFolder,
                       const NameBase& base, UnpackSink& sink, bool writeFiles,
                       const UnpackOptions& options) {
    RunOutcome outcome = RunOutcome::Rejected;
    try {
        ArchiveRun run(archivePath, outputFolder, base, sink, options);
        if (run.Accepted()) {
            if (writeFiles && options.Jobs > 1 && run.Count() > 0) {
                RunOnWriters(run);
            } else {
                RunOnThisThread(run, writeFiles);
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
    options.Selection = selected;
    return ReportedRun(archivePath, nullptr, base, sink, false, options);
}

} // namespace gritwheel
