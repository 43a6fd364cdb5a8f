#pragma once

#include "platform/NewFile.h"
#include "platform/RangeCopy.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace gritwheel {

class InputFile;

// One entry's file, as a writer makes it.
struct WriteJob {
    std::uint32_t Index = 0; // 1-based, consecutive over the run
    unsigned Writer = 0;
    std::string EntryFolder; // relative to the output root
    std::string FileName;
    std::string OutPath; // the name the errors give
    std::uint64_t Offset = 0;
    std::uint64_t Size = 0;
};

// Writers that make entries' files on threads of their own, each in entry order. The results
// are those of one writer making every entry in order: a new name may be given ahead of the
// entries before it, since it can be taken back, while replacing an older file waits until
// every entry before it has been written. Once given up, the pool takes back the names it gave
// to entries after the last one confirmed (where the name still holds that file).
class WriterPool {
public:
    WriterPool(const std::string& outRoot, const InputFile& archive, unsigned writers);
    ~WriterPool();
    WriterPool(const WriterPool&) = delete;
    WriterPool& operator=(const WriterPool&) = delete;

    // Jobs are handed over in batches; Flush hands over what is gathered.
    void Add(WriteJob job);
    void Flush();
    // True while so many entries or bytes are out that the next must wait for a confirmation.
    bool Full() const;

    // Whether the entry's file is made or has failed, without waiting.
    bool Finished(std::uint32_t index);
    // Waits until the entry's file is made; `waiting` hears its bytes done at least every
    // kWaitReportInterval meanwhile. Raises the entry's own error.
    void Wait(std::uint32_t index, const CopyProgress& waiting);
    // The entry has been reported as written: its name and folders stay, whatever happens later.
    void Confirm(std::uint32_t index);

    static constexpr std::chrono::milliseconds kWaitReportInterval{50};
    static constexpr std::uint32_t kEntriesInFlight = 8192;
    static constexpr std::uint64_t kBytesInFlight = std::uint64_t{256} << 20;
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
        std::uint32_t index;
        State state;
        std::exception_ptr error;
        std::string folder; // a failed entry's
    };
    struct Failure {
        std::exception_ptr error;
        std::string folder;
    };
    struct Writer;

    void HandOver(Writer& writer);
    void Work(Writer& writer);
    // False when the entry must not be made: one before it failed, or the pool is stopping.
    bool WaitForAllBefore(std::uint32_t index, std::vector<Outcome>& outcomes);
    void Publish(std::vector<Outcome>& outcomes, std::unique_lock<std::mutex>& lock);
    void Make(Writer& writer, const WriteJob& job, std::vector<Outcome>& outcomes);
    void StopAndTakeBackUnconfirmed() noexcept;
    Slot& SlotOf(std::uint32_t index) { return slots_[index % kEntriesInFlight]; }

    const InputFile& archive_;
    std::mutex mutex_;
    // Told of every published outcome: the run's thread and replacements wait on it.
    std::condition_variable advanced_;
    std::vector<Slot> slots_;
    std::map<std::uint32_t, Failure> failures_;
    std::uint32_t writtenThrough_ = 0; // every entry up to it is written
    std::atomic<std::uint32_t> firstFailure_{UINT32_MAX};
    std::atomic<std::uint32_t> confirmed_{0};
    bool stopping_ = false;

    std::uint32_t added_ = 0; // written by the run's thread only, under the mutex

    // The folder of the failure that ends the run: it stays, as it would with one writer.
    std::string failedFolder_;

    // The run's thread only.
    std::uint64_t bytesOut_ = 0;

    std::vector<std::unique_ptr<Writer>> writers_;
};

} // namespace gritwheel
