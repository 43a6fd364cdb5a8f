#include "CandidateSearch.h"

#include <algorithm>

namespace gritwheel {

namespace {
// 2^22 bits: with tens of thousands of wanted hashes most misses cost one bit test.
constexpr unsigned kFilterBits = 22;

std::size_t FilterBit(PathHash hash) {
    return static_cast<std::size_t>((hash * 0x9E3779B1u) >> (32 - kFilterBits));
}
} // namespace

CandidateSearch::CandidateSearch(std::vector<PathHash> wanted, ConcurrentHash hash,
                                 unsigned threads, ProgressShown progress)
    : wanted_(std::move(wanted)), filter_((std::size_t{1} << kFilterBits) / 64),
      hash_(std::move(hash)), progress_(std::move(progress)) {
    std::sort(wanted_.begin(), wanted_.end());
    wanted_.erase(std::unique(wanted_.begin(), wanted_.end()), wanted_.end());
    for (const PathHash value : wanted_) {
        const std::size_t bit = FilterBit(value);
        filter_[bit / 64] |= std::uint64_t{1} << (bit % 64);
    }
    const unsigned count = std::max(threads, 1u);
    queueLimit_ = 4 * std::size_t{count};
    workers_.resize(count);
    threads_.reserve(count);
    try {
        for (unsigned i = 0; i < count; ++i) {
            threads_.emplace_back([this, i] { Work(workers_[i]); });
        }
    } catch (...) {
        Stop();
        throw;
    }
}

CandidateSearch::~CandidateSearch() {
    Stop();
}

void CandidateSearch::Stop() {
    {
        std::lock_guard lock(mutex_);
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

bool CandidateSearch::Wanted(PathHash hash) const {
    const std::size_t bit = FilterBit(hash);
    if ((filter_[bit / 64] & (std::uint64_t{1} << (bit % 64))) == 0) {
        return false;
    }
    return std::binary_search(wanted_.begin(), wanted_.end(), hash);
}

void CandidateSearch::TrySlice(const Slice& slice, Worker& worker, std::string& text) {
    const CandidateSet& set = *slice.Set;
    for (std::uint64_t index = slice.Begin; index < slice.End; ++index) {
        text.resize(2);
        set.AppendCandidate(index, text);
        const PathHash hash = hash_(text);
        if (Wanted(hash)) {
            worker.Matches.push_back(
                {hash, text.substr(2), set.MadeBy(), set.SourceOf(index), slice.SetNumber, index});
            matches_.fetch_add(1, std::memory_order_relaxed);
        }
    }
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
            if (stopping_ || queue_.empty()) {
                return;
            }
            slice = std::move(queue_.front());
            queue_.pop_front();
            ++busy_;
        }
        spaceFree_.notify_all();
        try {
            TrySlice(slice, worker, text);
        } catch (...) {
            {
                std::lock_guard lock(mutex_);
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
        spaceFree_.notify_all();
    }
}

template <typename Predicate>
void CandidateSearch::WaitShowing(std::unique_lock<std::mutex>& lock, Predicate ready) {
    while (!ready()) {
        if (!progress_) {
            spaceFree_.wait(lock, ready);
            break;
        }
        spaceFree_.wait_for(lock, std::chrono::milliseconds(100), ready);
        const auto now = std::chrono::steady_clock::now();
        if (now - lastShown_ >= std::chrono::milliseconds(100)) {
            lastShown_ = now;
            const SearchProgress shown{tried_.load(std::memory_order_relaxed),
                                       matches_.load(std::memory_order_relaxed)};
            lock.unlock();
            progress_(shown);
            lock.lock();
        }
    }
    if (failure_) {
        std::rethrow_exception(failure_);
    }
}

void CandidateSearch::Add(std::shared_ptr<const CandidateSet> set) {
    const std::uint64_t count = set->Count();
    const std::uint64_t number = setsAdded_++;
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
    {
        std::unique_lock lock(mutex_);
        closed_ = true;
        sliceReady_.notify_all();
        WaitShowing(lock, [this] { return stopping_ || (queue_.empty() && busy_ == 0); });
    }
    Stop();
    SearchResult result;
    for (Worker& worker : workers_) {
        for (std::size_t rule = 0; rule < kRuleCount; ++rule) {
            result.TriedByRule[rule] += worker.TriedByRule[rule];
        }
        std::move(worker.Matches.begin(), worker.Matches.end(), std::back_inserter(result.Matches));
        worker.Matches.clear();
    }
    for (const std::uint64_t tried : result.TriedByRule) {
        result.Tried += tried;
    }
    return result;
}

} // namespace gritwheel
