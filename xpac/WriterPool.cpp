#include "WriterPool.h"

#include "OutputFiles.h"
#include "WriterUndoLog.h"
#include "platform/Interruption.h"
#include "platform/NewFile.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <stdexcept>

namespace gritwheel {

namespace {
// How many outcomes a writer gathers before it tells the others.
constexpr std::size_t kOutcomesPerPublish = 32;
} // namespace

struct WriterPool::Writer {
    explicit Writer(const std::string& outRoot) : folders(outRoot, kFoldersKeptOpenPerWriter) {
        folders.RecordMadeFolders();
    }

    // The writer's own thread, and the run's thread once the writer has ended.
    FolderChain folders;
    ReadWindow window;
    WriterUndoLog undo{folders};

    // Under the pool's mutex.
    std::vector<WriteJob> queue;
    std::condition_variable wake;

    // The run's thread only.
    std::vector<WriteJob> batch;
    std::uint64_t batchBytes = 0;

    // The entry being copied and its bytes so far, for the run's thread while it waits.
    std::atomic<std::uint32_t> current{0};
    std::atomic<std::uint64_t> currentDone{0};

    std::thread thread;
};

WriterPool::WriterPool(const std::string& outRoot, const InputFile& archive, unsigned writers,
                       std::uint64_t bytesInFlightPerWriter)
    : archive_(archive), entriesInFlight_(EntriesInFlight(writers)),
      bytesInFlight_(bytesInFlightPerWriter * std::max(writers, kWritersOfTheSmallestWindow)),
      slots_(entriesInFlight_), entriesOutOfWriter_(std::max(writers, 1u), 0) {
    writers = std::max(writers, 1u);
    try {
        for (unsigned i = 0; i < writers; ++i) {
            writers_.push_back(std::make_unique<Writer>(outRoot));
        }
        for (const auto& writer : writers_) {
            writer->thread =
                StartThreadWithoutStopSignals([this, &writer = *writer] { Work(writer); });
        }
    } catch (...) {
        // Nothing was handed over yet, so nothing was made.
        StopWriters();
        throw;
    }
}

WriterPool::~WriterPool() {
    if (!ended_) {
        std::terminate();
    }
}

std::uint32_t WriterPool::EntriesInFlight(unsigned writers) {
    return kEntriesInFlightPerWriter * std::max(writers, kWritersOfTheSmallestWindow);
}

std::uint32_t WriterPool::Add(WriteJob job) {
    job.Number = lastAdded_ + 1;
    // The writers look at a slot's state alone, and only once it is handed over.
    Slot& slot = SlotOf(job.Number);
    slot.writer = job.Writer;
    slot.size = job.Size;
    unpublished_.push_back(job.Number);
    lastAdded_ = job.Number;
    bytesOut_ += job.Size;
    ++entriesOutOfWriter_[job.Writer];
    Writer& writer = *writers_[job.Writer];
    writer.batchBytes += job.Size;
    writer.batch.push_back(std::move(job));
    if (writer.batch.size() >= kBatchEntries || writer.batchBytes >= kBatchBytes) {
        HandOver(writer);
    }
    return lastAdded_;
}

void WriterPool::HandOver(Writer& writer) {
    {
        const std::lock_guard lock(mutex_);
        // Every entry added so far, those still in other writers' batches too, is queued.
        for (const std::uint32_t number : unpublished_) {
            SlotOf(number).state = State::Queued;
        }
        added_ = lastAdded_;
        if (writer.queue.empty()) {
            // The writer's emptied list comes back as the next batch's, its room kept.
            writer.queue.swap(writer.batch);
        } else {
            std::move(writer.batch.begin(), writer.batch.end(), std::back_inserter(writer.queue));
        }
    }
    unpublished_.clear();
    writer.wake.notify_one();
    writer.batch.clear();
    writer.batchBytes = 0;
}

void WriterPool::Flush() {
    for (const auto& writer : writers_) {
        if (!writer->batch.empty()) {
            HandOver(*writer);
        }
    }
}

bool WriterPool::Full(unsigned writer) const {
    const std::uint32_t out = lastAdded_ - confirmed_;
    return out + 1 >= entriesInFlight_ ||
           (entriesOutOfWriter_[writer] > 0 && bytesOut_ >= bytesInFlight_);
}

bool WriterPool::Wait(std::uint32_t number, const CopyProgress& waiting) {
    while (true) {
        Slot slot;
        {
            std::unique_lock lock(mutex_);
            const bool finished = advanced_.wait_for(
                lock, kWaitReportInterval, [&] { return SlotOf(number).state != State::Queued; });
            slot = SlotOf(number);
            if (finished) {
                break;
            }
        }
        if (waiting) {
            const Writer& writer = *writers_[slot.writer];
            const std::uint64_t done =
                writer.current.load() == number ? writer.currentDone.load() : 0;
            waiting(std::min(done, slot.size), slot.size);
        }
    }
    const std::lock_guard lock(mutex_);
    if (SlotOf(number).state == State::Skipped) {
        // Only entries after a failure or after the pool was stopped are skipped.
        throw std::logic_error("an entry was skipped before the failure that ends the run");
    }
    return SlotOf(number).state == State::Written;
}

void WriterPool::Confirm(std::uint32_t number) {
    // The slot's size and writer are set by this thread alone.
    const Slot& slot = SlotOf(number);
    bytesOut_ -= slot.size;
    --entriesOutOfWriter_[slot.writer];
    confirmed_ = number;
    if (number - confirmedShared_.load(std::memory_order_relaxed) >= kBatchEntries) {
        confirmedShared_.store(number, std::memory_order_relaxed);
    }
}

void WriterPool::Publish(std::vector<Outcome>& outcomes) {
    if (outcomes.empty()) {
        return;
    }
    const std::lock_guard lock(mutex_);
    PublishLocked(outcomes);
}

void WriterPool::PublishLocked(std::vector<Outcome>& outcomes) {
    if (outcomes.empty()) {
        return;
    }
    bool failedOrSkipped = false;
    for (const Outcome& outcome : outcomes) {
        SlotOf(outcome.number).state = outcome.state;
        failedOrSkipped = failedOrSkipped || outcome.state != State::Written;
    }
    outcomes.clear();
    const std::uint32_t before = writtenThrough_.load(std::memory_order_relaxed);
    std::uint32_t through = before;
    while (through < added_ && SlotOf(through + 1).state == State::Written) {
        ++through;
    }
    writtenThrough_.store(through, std::memory_order_release);
    // Whoever waits, waits for the oldest entry not yet written, or for a failure.
    if (failedOrSkipped || through != before) {
        advanced_.notify_all();
    }
}

bool WriterPool::Wanted(std::uint32_t number) const {
    return !stopping_.load() && number <= firstFailure_.load();
}

bool WriterPool::WaitForAllBefore(std::uint32_t number, std::vector<Outcome>& outcomes) {
    std::unique_lock lock(mutex_);
    // The entries before this one may be waiting for this writer's outcomes.
    PublishLocked(outcomes);
    advanced_.wait(lock, [&] {
        return stopping_ || writtenThrough_ + 1 >= number || firstFailure_.load() < number;
    });
    return !stopping_ && writtenThrough_ + 1 >= number;
}

WriterPool::State WriterPool::Make(Writer& writer, const WriteJob& job,
                                   std::vector<Outcome>& outcomes) {
    writer.currentDone.store(0);
    writer.current.store(job.Number);
    const CopyProgress progress = [&writer](std::uint64_t done, std::uint64_t) {
        writer.currentDone.store(done);
    };
    const CopyStop stop = [this, &job] { return !Wanted(job.Number); };
    return writer.folders.InFolder(job.EntryFolder, job.OutPath, [&](const OutputFolder& folder) {
        NewFile file(folder, job.FileName, job.OutPath);
        if (job.Size != 0 &&
            !CopyRange(archive_, job.Offset, job.Size, file, writer.window, progress, stop)) {
            return State::Skipped;
        }
        if (std::optional<OlderFile> older = file.CommitKeepingOlder()) {
            writer.undo.NameGiven(job.Number, job.EntryFolder, job.OutPath, std::move(*older));
            return State::Written;
        }
        // This replacement cannot be taken back.
        if (!WaitForAllBefore(job.Number, outcomes)) {
            return State::Skipped;
        }
        file.Commit();
        return State::Written;
    });
}

bool WriterPool::TakeJobs(Writer& writer, std::vector<Outcome>& outcomes,
                          std::vector<WriteJob>& jobs) {
    std::unique_lock lock(mutex_);
    PublishLocked(outcomes);
    writer.wake.wait(lock, [&] { return stopping_ || !writer.queue.empty(); });
    if (stopping_) {
        return false;
    }
    jobs.swap(writer.queue);
    return true;
}

void WriterPool::Work(Writer& writer) {
    std::vector<Outcome> outcomes;
    std::vector<WriteJob> jobs;
    while (TakeJobs(writer, outcomes, jobs)) {
        for (const WriteJob& job : jobs) {
            writer.undo.Confirmed(confirmedShared_.load(std::memory_order_relaxed));
            if (!Wanted(job.Number)) {
                outcomes.push_back({job.Number, State::Skipped});
                continue;
            }
            if (job.Size >= kBatchBytes) {
                // A long copy should not hold back what is already known.
                Publish(outcomes);
            }
            try {
                outcomes.push_back({job.Number, Make(writer, job, outcomes)});
            } catch (...) {
                // The run makes it again on one writer, where its error is its own.
                outcomes.push_back({job.Number, State::Failed});
                std::uint32_t first = firstFailure_.load();
                while (job.Number < first &&
                       !firstFailure_.compare_exchange_weak(first, job.Number)) {
                }
            }
            writer.undo.FoldersMadeFor(job.Number);
            if (outcomes.size() >= kOutcomesPerPublish) {
                Publish(outcomes);
            }
        }
        jobs.clear();
    }
}

void WriterPool::StopWriters() noexcept {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    advanced_.notify_all();
    for (const auto& writer : writers_) {
        writer->wake.notify_one();
    }
    for (const auto& writer : writers_) {
        if (writer->thread.joinable()) {
            writer->thread.join();
        }
    }
    ended_ = true;
}

void WriterPool::Finish() {
    StopWriters();
    for (const auto& writer : writers_) {
        writer->undo.ConfirmAll();
    }
}

void WriterPool::Abandon() {
    StopWriters();
    std::vector<WriterUndoLog*> logs;
    for (const auto& writer : writers_) {
        logs.push_back(&writer->undo);
    }
    WriterUndoLog::RollBack(logs, confirmed_);
    // A removed folder still held open keeps its place on the disk.
    writers_.clear();
}

} // namespace gritwheel
