#pragma once

#include "platform/RangeCopy.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace gritwheel {

class InputFile;

// One entry's file, as a writer makes it. Its texts are the run's, which keeps them in place
// until the entry is confirmed or the pool has ended; a temporary text is refused.
struct WriteJob {
    using Text = std::reference_wrapper<const std::string>;
    unsigned Writer = 0;
    Text EntryFolder; // relative to the output root
    Text FileName;
    Text OutPath; // the name the errors give
    std::uint64_t Offset = 0;
    std::uint64_t Size = 0;
    // Given by WriterPool::Add: 1 for the first job, one more for each after it. Entries the
    // run leaves out get none, so that "every job before this one" never waits for them.
    std::uint32_t Number = 0;
};

// Writers that make entries' files on threads of their own, each in entry order. The results
// are those of one writer making every entry in order: a new name may be given ahead of the
// entries before it, since it can be taken back, and so may an older file be replaced, kept
// aside under a hidden name until its entry is confirmed; where it cannot be kept so (among
// them, once kMostKeptAsideFiles are kept), the replacement waits until every entry before it
// has been written. Once an entry fails, later entries are no longer made and copies under way
// stop. The run ends the pool with Finish once every entry is confirmed, or with Abandon, which
// takes back what was made for entries not confirmed.
class WriterPool {
public:
    // The bytes out may reach `bytesInFlightPerWriter` for each writer, eight writers at least.
    WriterPool(const std::string& outRoot, const InputFile& archive, unsigned writers,
               std::uint64_t bytesInFlightPerWriter = kBytesInFlightPerWriter);
    // Finish or Abandon has ended the writers: dropping a pool that still runs is a fault.
    ~WriterPool();
    WriterPool(const WriterPool&) = delete;
    WriterPool& operator=(const WriterPool&) = delete;

    // Jobs are handed over in batches; Flush hands over what is gathered. Returns the job's
    // number, which Wait and Confirm take.
    std::uint32_t Add(WriteJob job);
    void Flush();
    // True while so many entries or bytes are out that the next, for `writer`, must wait for a
    // confirmation. A writer with nothing out may always take one more, however big: else a
    // few big entries would fill the byte bound and leave the other writers idle.
    bool Full(unsigned writer) const;
    // How many entries may be out at once with this many writers.
    static std::uint32_t EntriesInFlight(unsigned writers);

    // Every job handed over up to this number is made, without waiting.
    std::uint32_t WrittenThrough() const { return writtenThrough_.load(std::memory_order_acquire); }
    // An entry has failed: the run is to wait for its oldest entry, which may be that one.
    bool Failing() const { return firstFailure_.load(std::memory_order_relaxed) != UINT32_MAX; }
    // Waits until the entry's file is made or has failed; `waiting` hears its bytes done at
    // least every kWaitReportInterval meanwhile. False when it failed: the run then abandons
    // the pool and makes that entry again on one writer, where its error is its own.
    bool Wait(std::uint32_t number, const CopyProgress& waiting);
    // The entry has been reported as written: its name and folders stay, whatever happens later.
    // The writers hear of confirmations a batch at a time.
    void Confirm(std::uint32_t number);

    // Every entry handed over is confirmed: the writers end and the older files kept go.
    void Finish();
    // The writers end at once, their copies too; the names given to entries after the last one
    // confirmed are taken back where they still hold those files, and the folders made for
    // them where they are still empty and still the folders made.
    void Abandon();

    // Handing entries over one by one costs more in locking than small files cost to make.
    static constexpr std::uint32_t kBatchEntries = 64;
    static constexpr std::uint64_t kBatchBytes = std::uint64_t{4} << 20;
    static constexpr std::chrono::milliseconds kWaitReportInterval{50};
    // The window of entries and bytes out grows with the writers, from this many for eight.
    static constexpr std::uint32_t kEntriesInFlightPerWriter = 1024;
    static constexpr std::uint64_t kBytesInFlightPerWriter = std::uint64_t{32} << 20;
    static constexpr unsigned kWritersOfTheSmallestWindow = 8;
    // Each writer keeps this many folders open, which bounds the run's descriptors.
    static constexpr std::size_t kFoldersKeptOpenPerWriter = 16;

private:
    enum class State : std::uint8_t { Queued, Written, Failed, Skipped };
    struct Slot {
        State state = State::Written;
        unsigned writer = 0;
        std::uint64_t size = 0;
    };
    struct Outcome {
        std::uint32_t number;
        State state;
    };
    struct Writer;

    void HandOver(Writer& writer);
    void Work(Writer& writer);
    // Publishes the writer's outcomes and waits for its next jobs; false once the pool stops.
    bool TakeJobs(Writer& writer, std::vector<Outcome>& outcomes, std::vector<WriteJob>& jobs);
    State Make(Writer& writer, const WriteJob& job, std::vector<Outcome>& outcomes);
    // False once an entry before this one has failed or the pool is stopping.
    bool Wanted(std::uint32_t number) const;
    // False when the entry must not be made: one before it failed, or the pool is stopping.
    bool WaitForAllBefore(std::uint32_t number, std::vector<Outcome>& outcomes);
    void Publish(std::vector<Outcome>& outcomes);
    void PublishLocked(std::vector<Outcome>& outcomes);
    void StopWriters() noexcept;
    Slot& SlotOf(std::uint32_t number) { return slots_[number % entriesInFlight_]; }

    const InputFile& archive_;
    const std::uint32_t entriesInFlight_;
    const std::uint64_t bytesInFlight_;
    std::mutex mutex_;
    // Told of every published outcome: the run's thread and replacements wait on it.
    std::condition_variable advanced_;
    std::vector<Slot> slots_;
    // Every entry up to it is written; set under the mutex.
    std::atomic<std::uint32_t> writtenThrough_{0};
    std::atomic<std::uint32_t> firstFailure_{UINT32_MAX};
    // What the writers know of the confirmations, to let go of what they keep for taking back.
    std::atomic<std::uint32_t> confirmedShared_{0};
    // Set under the mutex; read without it between the pieces of a copy.
    std::atomic<bool> stopping_{false};

    std::uint32_t added_ = 0; // written by the run's thread only, under the mutex

    // The run's thread only.
    std::uint32_t lastAdded_ = 0;
    std::uint32_t confirmed_ = 0;
    std::uint64_t bytesOut_ = 0;
    // Entries added whose slots the writers do not see queued yet.
    std::vector<std::uint32_t> unpublished_;
    std::vector<std::uint32_t> entriesOutOfWriter_;
    bool ended_ = false;

    std::vector<std::unique_ptr<Writer>> writers_;
};

} // namespace gritwheel
