/*
 * Hashes candidate names on worker threads and collects those whose hash is wanted. Add cuts a set
 * into slices and puts them in a bounded queue, blocking while it is full; each worker takes a
 * slice, tries it and keeps its matches and counts to itself. Finish closes the queue, waits for
 * the last slice, joins the threads and merges the workers' results, so it is the last call to
 * make. One mutex guards the queue and the stop flags. A worker's exception stops the search and
 * is raised again from Add or Finish.
 */
#include "CandidateSearch.h"

#include <algorithm>

namespace gritwheel {

namespace {
// The hashes are compared mixed (a one-to-one map), so that wanted hashes that differ only in
// their low bits still spread over the whole table.
constexpr std::uint32_t kMix = 0x9E3779B1u;

// A bit table of 32 KiB at most, so that it stays in a core's first-level cache next to the
// routine's own work: with N wanted hashes a miss passes it with a chance of about N / 2^18.
unsigned FilterBitsFor(std::size_t wanted) {
    // At least 32 bits for each wanted hash until the cap: 1000 hashes need 32000 bits and get
    // 2^15. Past 8192 hashes the table stays at 2^18 bits and lets more misses through.
    unsigned bits = 12;
    while (bits < 18 && (std::size_t{1} << bits) < wanted * 32) {
        ++bits;
    }
    return bits;
}

// About one wanted hash a bucket.
unsigned BucketBitsFor(std::size_t wanted) {
    unsigned bits = 4;
    while (bits < 24 && (std::size_t{1} << bits) < wanted) {
        ++bits;
    }
    return bits;
}
} // namespace

CandidateSearch::CandidateSearch(std::vector<PathHash> wanted, ConcurrentHash hash,
                                 unsigned threads, ProgressShown progress)
    : hash_(std::move(hash)), progress_(std::move(progress)) {
    UseList(std::move(wanted));
    StartWorkers(threads);
}

CandidateSearch::CandidateSearch(const WantedHashes& wanted, ConcurrentHash hash, unsigned threads,
                                 ProgressShown progress)
    : wantedTable_(wanted.Table()), hash_(std::move(hash)), progress_(std::move(progress)) {
    // With a table, one bit for each hash value answers directly, and the filter and buckets are
    // not built.
    if (!wantedTable_) {
        UseList(wanted.Sorted());
    }
    // Comes last, as the workers read the lookup tables without a lock.
    StartWorkers(threads);
}

// Builds a bit filter and a bucket index, both addressed by the top bits of the mixed hash.
// Sorting by the mixed value puts the hashes of one bucket side by side in mixedWanted_.
void CandidateSearch::UseList(std::vector<PathHash> wanted) {
    for (PathHash& value : wanted) {
        value *= kMix;
    }
    std::sort(wanted.begin(), wanted.end());
    wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
    mixedWanted_ = std::move(wanted);
    filterShift_ = 32 - FilterBitsFor(mixedWanted_.size());
    filter_.assign((std::size_t{1} << (32 - filterShift_)) / 64, 0);
    bucketShift_ = 32 - BucketBitsFor(mixedWanted_.size());
    bucketStarts_.assign((std::size_t{1} << (32 - bucketShift_)) + 1, 0);
    for (const std::uint32_t mixed : mixedWanted_) {
        const std::size_t bit = mixed >> filterShift_;
        filter_[bit / 64] |= std::uint64_t{1} << (bit % 64);
        // Counted one place up, so that the running sum below turns counts into starts: buckets
        // holding 2, 0 and 1 hashes give 0, 2, 0, 1 and then 0, 2, 2, 3. Bucket b runs from entry
        // b to entry b + 1, which is why there is one entry more than buckets.
        ++bucketStarts_[(mixed >> bucketShift_) + 1];
    }
    for (std::size_t i = 1; i < bucketStarts_.size(); ++i) {
        bucketStarts_[i] += bucketStarts_[i - 1];
    }
}

void CandidateSearch::StartWorkers(unsigned threads) {
    const unsigned count = std::max(threads, 1u);
    queueLimit_ = 4 * std::size_t{count};
    // Sized before the first thread starts, since each thread keeps a reference to its own
    // element.
    workers_.resize(count);
    threads_.reserve(count);
    try {
        for (unsigned i = 0; i < count; ++i) {
            threads_.emplace_back([this, i] { Work(workers_[i]); });
        }
    } catch (...) {
        // Starting a thread can throw. The destructor does not run for a constructor that throws,
        // and destroying a joinable std::thread ends the program, so the threads already started
        // are joined here.
        Stop();
        throw;
    }
}

CandidateSearch::~CandidateSearch() {
    Stop();
}

// Slices still queued are dropped; one in progress is run to its end. A second call does no harm,
// as after Finish and then the destructor: joined threads are no longer joinable.
void CandidateSearch::Stop() {
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex, so that a thread between testing its condition and going to sleep
        // cannot miss the wake-up.
        stopping_ = true;
    }
    sliceReady_.notify_all();
    spaceFree_.notify_all();
    for (std::thread& thread : threads_) {
        if (thread.joinable()) {
            thread.join();
        }
    }
}

// Hash 130 is bit 2 of word 2 in the full table. Without that table, a clear filter bit proves a
// miss, and a set one still has to be confirmed in the bucket.
bool CandidateSearch::Wanted(PathHash hash) const {
    if (wantedTable_) {
        return ((wantedTable_[static_cast<std::ptrdiff_t>(hash / 64)] >> (hash % 64)) & 1) != 0;
    }
    const std::uint32_t mixed = hash * kMix;
    const std::size_t bit = mixed >> filterShift_;
    if ((filter_[bit / 64] & (std::uint64_t{1} << (bit % 64))) == 0) {
        return false;
    }
    const std::size_t bucket = mixed >> bucketShift_;
    const std::uint32_t* const begin = mixedWanted_.data() + bucketStarts_[bucket];
    const std::uint32_t* const end = mixedWanted_.data() + bucketStarts_[bucket + 1];
    return std::find(begin, end, mixed) != end;
}

// Hashes each candidate and keeps what the search wants; one per slice. The hashes are checked
// in groups, so that the table lookups of a group overlap instead of each one waiting on the
// hash before it; a hit's name is made again, which is rare.
class CandidateSearch::SliceTrial : public CandidateTrial {
public:
    SliceTrial(const CandidateSearch& search, const CandidateSet& set)
        : search_(search), set_(set) {}
    void Try(std::uint64_t index, const std::string& hashedText) override {
        // Only the index and the hash are kept, because the set reuses the text's buffer for its
        // next candidate.
        pending_[pendingCount_++] = {index, search_.hash_(hashedText)};
        if (pendingCount_ == pending_.size()) {
            Check();
        }
    }
    // Checks what is left; call once the set has handed over its range.
    void Check() {
        for (std::size_t i = 0; i < pendingCount_; ++i) {
            if (search_.Wanted(pending_[i].Hash)) {
                // The name is built behind the same prefix that TryRange uses, which is then cut
                // off: the prefix is hashed but is not part of the name.
                std::string text = ".\\";
                set_.AppendCandidate(pending_[i].Index, text);
                Found.push_back({pending_[i].Index, pending_[i].Hash, text.substr(2)});
            } else if (search_.known_ && search_.known_(pending_[i].Hash)) {
                ++KnownHits;
            }
        }
        pendingCount_ = 0;
    }
    struct Hit {
        std::uint64_t Index;
        PathHash Hash;
        std::string Name;
    };
    std::vector<Hit> Found;
    std::uint64_t KnownHits = 0;

private:
    struct Pending {
        std::uint64_t Index;
        PathHash Hash;
    };
    const CandidateSearch& search_;
    const CandidateSet& set_;
    std::array<Pending, 64> pending_{};
    std::size_t pendingCount_ = 0;
};

void CandidateSearch::TrySlice(const Slice& slice, Worker& worker, std::string& text) {
    const CandidateSet& set = *slice.Set;
    SliceTrial trial(*this, set);
    set.TryRange(slice.Begin, slice.End, text, trial);
    // Up to 63 candidates may still be waiting in a group that did not fill.
    trial.Check();
    for (SliceTrial::Hit& hit : trial.Found) {
        // The set's number and the index give a match a place that does not depend on which thread
        // found it.
        worker.Matches.push_back({hit.Hash, std::move(hit.Name), set.MadeBy(),
                                  set.SourceOf(hit.Index), slice.SetNumber, hit.Index});
        // Relaxed order is enough: this counter and tried_ serve the progress display, while
        // Finish adds up the workers' own figures.
        matches_.fetch_add(1, std::memory_order_relaxed);
    }
    worker.KnownHits += trial.KnownHits;
    const std::uint64_t count = slice.End - slice.Begin;
    worker.TriedByRule[static_cast<std::size_t>(set.MadeBy())] += count;
    tried_.fetch_add(count, std::memory_order_relaxed);
}

void CandidateSearch::Work(Worker& worker) {
    std::string text = ".\\";
    for (;;) {
        Slice slice;
        {
            std::unique_lock lock(mutex_);
            sliceReady_.wait(lock, [this] { return stopping_ || closed_ || !queue_.empty(); });
            // A closed queue is still worked off; only a stop leaves slices behind.
            if (stopping_ || queue_.empty()) {
                return;
            }
            slice = std::move(queue_.front());
            queue_.pop_front();
            // Raised under the same lock as the removal, or Finish could see an empty queue and no
            // busy worker while this slice is still untried.
            ++busy_;
        }
        spaceFree_.notify_all();
        try {
            TrySlice(slice, worker, text);
        } catch (...) {
            {
                std::lock_guard lock(mutex_);
                // The first failure is the one reported. It is stored because an exception that
                // left the thread's function would end the program.
                if (!failure_) {
                    failure_ = std::current_exception();
                }
                stopping_ = true;
                --busy_;
            }
            sliceReady_.notify_all();
            spaceFree_.notify_all();
            return;
        }
        {
            std::lock_guard lock(mutex_);
            --busy_;
        }
        // Add waits on this condition for room and Finish for the last busy worker, so it is
        // signalled both when a slice is taken and when it is done.
        spaceFree_.notify_all();
    }
}

// Called with the lock held, and returns with it held once `ready` is true. The lock is let go
// while progress is shown, so a slow display does not hold up the workers; the loop then tests
// `ready` again.
template <typename Predicate>
void CandidateSearch::WaitShowing(std::unique_lock<std::mutex>& lock, Predicate ready) {
    while (!ready()) {
        if (!progress_) {
            spaceFree_.wait(lock, ready);
            break;
        }
        spaceFree_.wait_for(lock, std::chrono::milliseconds(100), ready);
        lock.unlock();
        ShowProgressNowAndThen();
        lock.lock();
    }
    // Tested even when there was no need to wait, so the next Add after a failure raises it.
    if (failure_) {
        std::rethrow_exception(failure_);
    }
}

// Shows at most every 100 ms, on the caller's thread. The fields read here that are not atomic
// have no lock, so Harvested, Add and Finish belong on one thread.
void CandidateSearch::ShowProgressNowAndThen() {
    const auto now = std::chrono::steady_clock::now();
    if (!progress_ || now - lastShown_ < std::chrono::milliseconds(100)) {
        return;
    }
    lastShown_ = now;
    progress_({tried_.load(std::memory_order_relaxed), matches_.load(std::memory_order_relaxed),
               bytesHarvested_, bytesToHarvest_, queued_, allQueued_,
               std::chrono::duration<double>(now - started_).count()});
}

void CandidateSearch::Harvested(std::uint64_t bytes) {
    bytesHarvested_ += bytes;
    ShowProgressNowAndThen();
}

// The slices share ownership of the set, which lives until the last of them is gone. Workers read
// it without a lock, so it must not change once added. An empty set queues nothing but still uses
// up a number.
void CandidateSearch::Add(std::shared_ptr<const CandidateSet> set) {
    const std::uint64_t count = set->Count();
    const std::uint64_t number = setsAdded_++;
    queued_ += count;
    for (std::uint64_t begin = 0; begin < count; begin += kSliceSize) {
        {
            std::unique_lock lock(mutex_);
            WaitShowing(lock, [this] { return stopping_ || queue_.size() < queueLimit_; });
            queue_.push_back({set, number, begin, std::min(count, begin + kSliceSize)});
        }
        sliceReady_.notify_one();
    }
}

SearchResult CandidateSearch::Finish() {
    allQueued_ = true;
    {
        std::unique_lock lock(mutex_);
        closed_ = true;
        sliceReady_.notify_all();
        // A stop also ends the wait, so that a failed worker cannot leave this waiting for a queue
        // nobody empties.
        WaitShowing(lock, [this] { return stopping_ || (queue_.empty() && busy_ == 0); });
    }
    // Once the threads are joined, the workers' results can be read without the lock.
    Stop();
    SearchResult result;
    for (Worker& worker : workers_) {
        for (std::size_t rule = 0; rule < kRuleCount; ++rule) {
            result.TriedByRule[rule] += worker.TriedByRule[rule];
        }
        result.KnownHits += worker.KnownHits;
        // Matches come worker by worker, so their order may differ from run to run.
        std::move(worker.Matches.begin(), worker.Matches.end(), std::back_inserter(result.Matches));
        worker.Matches.clear();
    }
    for (const std::uint64_t tried : result.TriedByRule) {
        result.Tried += tried;
    }
    return result;
}

} // namespace gritwheel
