#pragma once

#include "CandidateSet.h"
#include "WantedHashes.h"
#include "platform/PathHash.h"

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

namespace gritwheel {

// The hash a candidate is tried with: the routine's result for ".\" + name. It is called from
// every worker thread at once, millions of times: the library's routine is called straight,
// any other callable through a std::function.
class ConcurrentHash {
public:
    ConcurrentHash(RawHashRoutine routine) : routine_(routine) {}
    template <typename Hash>
    requires std::is_invocable_r_v<PathHash, const Hash&, const std::string&>
    ConcurrentHash(Hash hash) : hash_(std::move(hash)) {}

    PathHash operator()(const std::string& hashedText) const {
        return routine_ != nullptr ? routine_(hashedText.c_str()) : hash_(hashedText);
    }

private:
    RawHashRoutine routine_ = nullptr;
    std::function<PathHash(const std::string&)> hash_;
};

struct CandidateMatch {
    PathHash Hash = 0;
    std::string Name;
    Rule How = Rule::Seen;
    std::string Source;
    // Where it was made, so that the first one is kept whichever thread found it.
    std::uint64_t SetNumber = 0;
    std::uint64_t Index = 0;
};

struct SearchProgress {
    std::uint64_t Tried = 0;
    std::uint64_t Matches = 0;
    std::uint64_t BytesHarvested = 0;
    std::uint64_t BytesToHarvest = 0; // as told by ExpectBytes; 0 when not told
    std::uint64_t Queued = 0;         // candidates handed to the search so far
    bool AllQueued = false;           // Finish has begun: Queued is the total
    double Seconds = 0;               // since the search started
};

struct SearchResult {
    std::array<std::uint64_t, kRuleCount> TriedByRule{};
    std::uint64_t Tried = 0;
    // Candidates whose hash is a known one: names already listed, which chance cannot make.
    std::uint64_t KnownHits = 0;
    std::vector<CandidateMatch> Matches; // in no particular order
};

// Tries candidate sets against a set of hashes on worker threads. The sets wait in a short
// queue, split into slices, so memory holds only the sets in flight. A worker's error ends the
// search and goes on to the caller of Add or Finish.
class CandidateSearch {
public:
    using ProgressShown = std::function<void(const SearchProgress&)>;

    // `threads` workers (at least one); `progress`, when given, is called on the caller's thread
    // while it waits, at most ten times a second.
    CandidateSearch(std::vector<PathHash> wanted, ConcurrentHash hash, unsigned threads,
                    ProgressShown progress = {});
    // Shares the bit table of `wanted` when it has one, which must not change while the search
    // lives.
    CandidateSearch(const WantedHashes& wanted, ConcurrentHash hash, unsigned threads,
                    ProgressShown progress = {});
    ~CandidateSearch();
    CandidateSearch(const CandidateSearch&) = delete;
    CandidateSearch& operator=(const CandidateSearch&) = delete;

    // Counts the candidates whose hash `known` takes; called before the first Add. `known` is
    // called from every worker at once.
    void CountKnown(std::function<bool(PathHash)> known) { known_ = std::move(known); }
    // Waits while the queue is full.
    void Add(std::shared_ptr<const CandidateSet> set);
    // Waits for every candidate to be tried.
    SearchResult Finish();
    // Counts bytes the caller has harvested, and shows the progress while it harvests.
    void Harvested(std::uint64_t bytes);
    // How many bytes the caller means to harvest, for the progress.
    void ExpectBytes(std::uint64_t bytes) { bytesToHarvest_ = bytes; }

    static constexpr std::uint64_t kSliceSize = 1 << 14;

private:
    struct Slice {
        std::shared_ptr<const CandidateSet> Set;
        std::uint64_t SetNumber = 0;
        std::uint64_t Begin = 0;
        std::uint64_t End = 0;
    };
    struct Worker {
        std::array<std::uint64_t, kRuleCount> TriedByRule{};
        std::uint64_t KnownHits = 0;
        std::vector<CandidateMatch> Matches;
    };

    class SliceTrial;
    void UseList(std::vector<PathHash> wanted);
    void StartWorkers(unsigned threads);
    bool Wanted(PathHash hash) const;
    void Work(Worker& worker);
    void TrySlice(const Slice& slice, Worker& worker, std::string& text);
    // Waits on `ready` with the lock held, showing progress meanwhile; rethrows a worker's error.
    template <typename Predicate>
    void WaitShowing(std::unique_lock<std::mutex>& lock, Predicate ready);
    void Stop();
    // Calls the progress callback at most ten times a second; on the caller's thread only.
    void ShowProgressNowAndThen();

    // Past many wanted hashes, a bit for each of all hashes; else the wanted hashes mixed and
    // sorted, found through a bit table that most misses stop at,
    // then by bucket: the top bits of the mixed hash.
    std::shared_ptr<const std::uint64_t[]> wantedTable_;
    std::vector<std::uint32_t> mixedWanted_;
    std::vector<std::uint64_t> filter_;
    unsigned filterShift_ = 0;
    std::vector<std::uint32_t> bucketStarts_;
    unsigned bucketShift_ = 0;
    ConcurrentHash hash_;
    std::function<bool(PathHash)> known_;
    ProgressShown progress_;
    std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point lastShown_{};
    std::uint64_t bytesHarvested_ = 0;
    std::uint64_t bytesToHarvest_ = 0;
    std::uint64_t queued_ = 0; // on the caller's thread only
    bool allQueued_ = false;

    std::mutex mutex_;
    std::condition_variable sliceReady_;
    std::condition_variable spaceFree_;
    std::deque<Slice> queue_;
    std::size_t queueLimit_;
    std::size_t busy_ = 0;
    bool closed_ = false;
    bool stopping_ = false;
    std::exception_ptr failure_;
    std::uint64_t setsAdded_ = 0;

    std::atomic<std::uint64_t> tried_{0};
    std::atomic<std::uint64_t> matches_{0};
    std::vector<Worker> workers_;
    std::vector<std::thread> threads_;
};

} // namespace gritwheel
