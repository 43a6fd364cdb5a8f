#include "WriterPool.h"

#include "OutputFiles.h"
#include "WriterAssignment.h"
#include "platform/FileErrors.h"
#include "platform/NewFile.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>

namespace gritwheel {

namespace {
// Handing entries over one by one costs more in locking than small files cost to make.
constexpr std::size_t kBatchEntries = 64;
constexpr std::uint64_t kBatchBytes = std::uint64_t{4} << 20;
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
    // Names given to entries not yet confirmed, in entry order.
    struct GivenName {
        std::uint32_t index;
        std::string entryFolder;
        std::string fileName;
        std::string outPath;
        FileIdentity identity;
    };
    std::deque<GivenName> given;
    // Folders made for entries not yet confirmed, in entry order.
    struct MadeFolder {
        std::uint32_t index;
        FolderChain::MadeFolder folder;
    };
    std::deque<MadeFolder> made;

    // Under the pool's mutex.
    std::deque<WriteJob> queue;
    std::condition_variable wake;

    // The run's thread only.
    std::vector<WriteJob> batch;
    std::uint64_t batchBytes = 0;

    // The entry being copied and its bytes so far, for the run's thread while it waits.
    std::atomic<std::uint32_t> current{0};
    std::atomic<std::uint64_t> currentDone{0};

    std::thread thread;
};

WriterPool::WriterPool(const std::string& outRoot, const InputFile& archive, unsigned writers)
    : archive_(archive), slots_(kEntriesInFlight) {
    writers = std::max(writers, 1u);
    try {
        for (unsigned i = 0; i < writers; ++i) {
            writers_.push_back(std::make_unique<Writer>(outRoot));
        }
        for (const auto& writer : writers_) {
            writer->thread = std::thread([this, &writer = *writer] { Work(writer); });
        }
    } catch (...) {
        StopAndTakeBackUnconfirmed();
        throw;
    }
}

WriterPool::~WriterPool() {
    StopAndTakeBackUnconfirmed();
}

void WriterPool::Add(WriteJob job) {
    {
        const std::lock_guard lock(mutex_);
        SlotOf(job.Index) = {State::Queued, job.Writer, job.Size};
        added_ = job.Index;
    }
    bytesOut_ += job.Size;
    Writer& writer = *writers_[job.Writer];
    writer.batchBytes += job.Size;
    writer.batch.push_back(std::move(job));
    if (writer.batch.size() >= kBatchEntries || writer.batchBytes >= kBatchBytes) {
        HandOver(writer);
    }
}

void WriterPool::HandOver(Writer& writer) {
    {
        const std::lock_guard lock(mutex_);
        std::move(writer.batch.begin(), writer.batch.end(), std::back_inserter(writer.queue));
    }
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
bool WriterPool::Full() const {
    const std::uint32_t out = added_ - confirmed_.load(std::memory_order_relaxed);
    return out + 1 >= kEntriesInFlight || (out > 0 && bytesOut_ >= kBytesInFlight);
}

bool WriterPool::Finished(std::uint32_t index) {
    const std::lock_guard lock(mutex_);
    return SlotOf(index).state != State::Queued;
}

void WriterPool::Wait(std::uint32_t index, const CopyProgress& waiting) {
    std::unique_lock lock(mutex_);
    while (SlotOf(index).state == State::Queued) {
        if (advanced_.wait_for(lock, kWaitReportInterval) == std::cv_status::timeout &&
            SlotOf(index).state == State::Queued && waiting) {
            const Slot slot = SlotOf(index);
            const Writer& writer = *writers_[slot.writer];
            lock.unlock();
            const std::uint64_t done =
                writer.current.load() == index ? writer.currentDone.load() : 0;
            waiting(std::min(done, slot.size), slot.size);
            lock.lock();
        }
    }
    const Slot slot = SlotOf(index);
    if (slot.state == State::Failed) {
        const Failure& failure = failures_.at(index);
        const std::exception_ptr error = failure.error;
        failedFolder_ = FolderKey(failure.folder);
        lock.unlock();
        // What the failing entry made stays, as it would with one writer.
        confirmed_.store(index);
        std::rethrow_exception(error);
    }
    if (slot.state == State::Skipped) {
        // Only entries after a failure or after the pool was stopped are skipped.
        throw std::logic_error("an entry was skipped before the failure that ends the run");
    }
}

void WriterPool::Confirm(std::uint32_t index) {
    std::uint64_t size = 0;
    {
        const std::lock_guard lock(mutex_);
        size = SlotOf(index).size;
    }
    bytesOut_ -= size;
    confirmed_.store(index, std::memory_order_relaxed);
}

void WriterPool::Publish(std::vector<Outcome>& outcomes, std::unique_lock<std::mutex>& lock) {
    if (outcomes.empty()) {
        return;
    }
    if (!lock.owns_lock()) {
        lock.lock();
    }
    for (Outcome& outcome : outcomes) {
        SlotOf(outcome.index).state = outcome.state;
        if (outcome.state == State::Failed) {
            failures_.emplace(outcome.index,
                              Failure{std::move(outcome.error), std::move(outcome.folder)});
        }
    }
    outcomes.clear();
    while (writtenThrough_ < added_ && SlotOf(writtenThrough_ + 1).state == State::Written) {
        ++writtenThrough_;
    }
    advanced_.notify_all();
}

bool WriterPool::WaitForAllBefore(std::uint32_t index, std::vector<Outcome>& outcomes) {
    std::unique_lock lock(mutex_);
    // The entries before this one may be waiting for this writer's outcomes.
    Publish(outcomes, lock);
    advanced_.wait(lock, [&] {
        return stopping_ || writtenThrough_ + 1 >= index || firstFailure_.load() < index;
    });
    return !stopping_ && writtenThrough_ + 1 >= index;
}

void WriterPool::Make(Writer& writer, const WriteJob& job, std::vector<Outcome>& outcomes) {
    writer.currentDone.store(0);
    writer.current.store(job.Index);
    const CopyProgress progress = [&writer](std::uint64_t done, std::uint64_t) {
        writer.currentDone.store(done);
    };
    const OutputFolder& folder = writer.folders.Below(job.EntryFolder, job.OutPath);
    NewFile file(folder, job.FileName, job.OutPath);
    if (job.Size != 0) {
        CopyRange(archive_, job.Offset, job.Size, file, writer.window, progress);
    }
    if (file.CommitUnderNewName()) {
        writer.given.push_back(
            {job.Index, job.EntryFolder, job.FileName, job.OutPath, file.Identity()});
        outcomes.push_back({job.Index, State::Written, nullptr, {}});
        return;
    }
    // Replacing an older file cannot be taken back.
    if (!WaitForAllBefore(job.Index, outcomes)) {
        outcomes.push_back({job.Index, State::Skipped, nullptr, {}});
        return;
    }
    file.Commit();
    outcomes.push_back({job.Index, State::Written, nullptr, {}});
}

void WriterPool::Work(Writer& writer) {
    std::vector<Outcome> outcomes;
    std::deque<WriteJob> jobs;
    std::unique_lock lock(mutex_);
    while (true) {
        if (writer.queue.empty()) {
            Publish(outcomes, lock);
            writer.wake.wait(lock, [&] { return stopping_ || !writer.queue.empty(); });
        }
        if (stopping_) {
            return;
        }
        jobs.swap(writer.queue);
        lock.unlock();
        for (const WriteJob& job : jobs) {
            const std::uint32_t confirmed = confirmed_.load(std::memory_order_relaxed);
            while (!writer.given.empty() && writer.given.front().index <= confirmed) {
                writer.given.pop_front();
            }
            while (!writer.made.empty() && writer.made.front().index <= confirmed) {
                writer.made.pop_front();
            }
            if (job.Index > firstFailure_.load()) {
                outcomes.push_back({job.Index, State::Skipped, nullptr, {}});
                continue;
            }
            if (job.Size >= kBatchBytes) {
                // A long copy should not hold back what is already known.
                Publish(outcomes, lock);
                if (lock.owns_lock()) {
                    lock.unlock();
                }
            }
            try {
                Make(writer, job, outcomes);
            } catch (...) {
                // The run's thread raises it once every entry before it is written.
                outcomes.push_back(
                    {job.Index, State::Failed, std::current_exception(), job.EntryFolder});
                std::uint32_t first = firstFailure_.load();
                while (job.Index < first &&
                       !firstFailure_.compare_exchange_weak(first, job.Index)) {
                }
            }
            for (FolderChain::MadeFolder& folder : writer.folders.TakeMadeFolders()) {
                writer.made.push_back({job.Index, std::move(folder)});
            }
            if (outcomes.size() >= kOutcomesPerPublish) {
                Publish(outcomes, lock);
                if (lock.owns_lock()) {
                    lock.unlock();
                }
            }
        }
        jobs.clear();
        if (!lock.owns_lock()) {
            lock.lock();
        }
    }
}

void WriterPool::StopAndTakeBackUnconfirmed() noexcept {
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
    const std::uint32_t confirmed = confirmed_.load();
    struct FolderToRemove {
        Writer* writer;
        const FolderChain::MadeFolder* folder;
        std::size_t depth;
    };
    std::vector<FolderToRemove> folders;
    for (const auto& writer : writers_) {
        for (const Writer::GivenName& given : writer->given) {
            if (given.index <= confirmed) {
                continue;
            }
            try {
                RemoveIfStillHeld(writer->folders.Below(given.entryFolder, given.outPath),
                                  given.fileName, given.identity);
            } catch (const FileError&) {
                // A folder that cannot be opened again holds no name this run could take back.
                continue;
            }
        }
        for (const Writer::MadeFolder& made : writer->made) {
            if (made.index > confirmed) {
                const std::string key = FolderKey(made.folder.Parent);
                folders.push_back(
                    {writer.get(), &made.folder,
                     static_cast<std::size_t>(std::count(key.begin(), key.end(), '/'))});
            }
        }
    }
    // The deepest first, so that a folder emptied of its own folders goes too.
    std::stable_sort(
        folders.begin(), folders.end(),
        [](const FolderToRemove& a, const FolderToRemove& b) { return a.depth > b.depth; });
    for (const FolderToRemove& remove : folders) {
        const std::string key = FolderKey(remove.folder->Parent + remove.folder->Name + "/");
        if (failedFolder_.starts_with(key)) {
            continue;
        }
        try {
            remove.writer->folders.Below(remove.folder->Parent, remove.folder->Parent)
                .RemoveEmptyChild(remove.folder->Name);
        } catch (const FileError&) {
            // A folder that cannot be opened again holds no folder this run could take back.
            continue;
        }
    }
}

} // namespace gritwheel
