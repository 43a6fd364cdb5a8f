#include "RangeCompare.h"

#include "platform/FileErrors.h"
#include "platform/InputFile.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <thread>

namespace gritwheel {

namespace {
// Both of a worker's windows stay in its core's cache between the copy in and the comparison.
constexpr std::size_t kWindow = std::size_t{256} << 10;
// Ranges this close behind each other are read in one window, the bytes between them included:
// cheaper than a read of their own.
constexpr std::uint64_t kBridgedGap = 16 << 10;

// A part of one pair, at most a piece long. A window read from its start may go on to
// `OldRunEnd` and `NewRunEnd`: the ranges up to there follow it in the same piece.
struct Segment {
    std::size_t Pair = 0;
    std::uint64_t OldOffset = 0;
    std::uint64_t NewOffset = 0;
    std::uint64_t Size = 0;
    std::uint64_t OldRunEnd = 0;
    std::uint64_t NewRunEnd = 0;
};

bool Follows(std::uint64_t end, std::uint64_t next) {
    return next >= end && next - end <= kBridgedGap;
}

// Where a piece starts: `Done` bytes into pair `Pair`.
struct PiecePlace {
    std::size_t Pair = 0;
    std::uint64_t Done = 0;
};

// The places the pieces start, and the end of the last one: piece p runs from Starts[p] to
// Starts[p + 1]. Only these are kept; a worker cuts its piece into segments when it takes it.
std::vector<PiecePlace> CutIntoPieces(std::size_t pairCount, const RangePairAt& pairAt,
                                      std::uint64_t pieceBytes) {
    std::vector<PiecePlace> starts{{0, 0}};
    std::uint64_t filled = 0;
    std::size_t segments = 0;
    for (std::size_t pair = 0; pair < pairCount; ++pair) {
        const std::uint64_t size = pairAt(pair).Size;
        for (std::uint64_t done = 0; done < size;) {
            const std::uint64_t taken = std::min(size - done, pieceBytes - filled);
            done += taken;
            filled += taken;
            ++segments;
            if (filled == pieceBytes || segments == kPiecePairs) {
                starts.push_back(done == size ? PiecePlace{pair + 1, 0} : PiecePlace{pair, done});
                filled = 0;
                segments = 0;
            }
        }
    }
    if (starts.back().Pair != pairCount) {
        starts.push_back({pairCount, 0});
    }
    return starts;
}

// Piece `from` to `to` as segments, each with how far a window read from it may go on.
void SegmentsOf(const RangePairAt& pairAt, PiecePlace from, PiecePlace to,
                std::vector<Segment>& segments) {
    segments.clear();
    for (std::size_t pair = from.Pair; pair < to.Pair || (pair == to.Pair && to.Done > 0); ++pair) {
        const RangePair range = pairAt(pair);
        const std::uint64_t start = pair == from.Pair ? from.Done : 0;
        const std::uint64_t end = pair == to.Pair ? to.Done : range.Size;
        if (end > start) {
            segments.push_back(
                {pair, range.OldOffset + start, range.NewOffset + start, end - start, 0, 0});
        }
    }
    std::uint64_t oldRunEnd = 0;
    std::uint64_t newRunEnd = 0;
    for (std::size_t s = segments.size(); s-- > 0;) {
        Segment& segment = segments[s];
        const std::uint64_t oldEnd = segment.OldOffset + segment.Size;
        const std::uint64_t newEnd = segment.NewOffset + segment.Size;
        const Segment* next = s + 1 == segments.size() ? nullptr : &segments[s + 1];
        segment.OldRunEnd = next != nullptr && Follows(oldEnd, next->OldOffset)
                                ? std::max(oldEnd, oldRunEnd)
                                : oldEnd;
        segment.NewRunEnd = next != nullptr && Follows(newEnd, next->NewOffset)
                                ? std::max(newEnd, newRunEnd)
                                : newEnd;
        oldRunEnd = segment.OldRunEnd;
        newRunEnd = segment.NewRunEnd;
    }
}

// What one worker has read of one file.
class Window {
public:
    explicit Window(const InputFile& file) : file_(file), bytes_(kWindow) {}

    // `count` bytes from `offset` on; a read goes on towards `runEnd`, up to kWindow bytes.
    // Raises StreamReadError when the file ends first.
    const char* At(std::uint64_t offset, std::size_t count, std::uint64_t runEnd) {
        if (offset < start_ || offset + count > start_ + filled_) {
            const auto wanted = static_cast<std::size_t>(
                std::clamp<std::uint64_t>(runEnd - offset, count, kWindow));
            filled_ = file_.ReadAt(offset, bytes_.data(), wanted);
            start_ = offset;
            if (filled_ < count) {
                throw StreamReadError();
            }
        }
        return bytes_.data() + (offset - start_);
    }

private:
    const InputFile& file_;
    std::vector<char> bytes_;
    std::uint64_t start_ = 0;
    std::size_t filled_ = 0;
};

class SharedComparison {
public:
    SharedComparison(const RangePairAt& pairAt, const std::vector<PiecePlace>& starts,
                     std::size_t pairCount)
        : pairAt_(pairAt), starts_(starts), differs_(pairCount), errors_(starts.size() - 1) {}

    std::size_t PieceCount() const { return starts_.size() - 1; }

    // Takes pieces until none is left.
    void Work(Window& oldWindow, Window& newWindow) {
        std::vector<Segment> segments;
        segments.reserve(kPiecePairs + 1);
        for (std::size_t piece = next_++; piece < PieceCount(); piece = next_++) {
            SegmentsOf(pairAt_, starts_[piece], starts_[piece + 1], segments);
            for (const Segment& segment : segments) {
                if (differs_[segment.Pair].load(std::memory_order_relaxed)) {
                    continue;
                }
                try {
                    if (!Same(segment, oldWindow, newWindow)) {
                        differs_[segment.Pair].store(true, std::memory_order_relaxed);
                    }
                } catch (...) {
                    // Raised once every piece is done, the first piece's; a piece's later
                    // segments could only fail later in order.
                    errors_[piece] = std::current_exception();
                    break;
                }
            }
        }
    }

    // After every worker has ended.
    std::vector<bool> Results() const {
        for (const std::exception_ptr& error : errors_) {
            if (error) {
                std::rethrow_exception(error);
            }
        }
        std::vector<bool> same(differs_.size());
        for (std::size_t pair = 0; pair < same.size(); ++pair) {
            same[pair] = !differs_[pair].load();
        }
        return same;
    }

private:
    static const char* Read(Window& window, const Segment& segment, std::uint64_t offset,
                            std::size_t count, std::uint64_t runEnd, bool inOldFile) {
        try {
            return window.At(offset, count, runEnd);
        } catch (const StreamError& error) {
            throw RangeReadError(segment.Pair, inOldFile, error.Code());
        }
    }

    static bool Same(const Segment& segment, Window& oldWindow, Window& newWindow) {
        for (std::uint64_t done = 0; done < segment.Size;) {
            const auto count =
                static_cast<std::size_t>(std::min<std::uint64_t>(kWindow, segment.Size - done));
            const char* oldBytes =
                Read(oldWindow, segment, segment.OldOffset + done, count, segment.OldRunEnd, true);
            const char* newBytes =
                Read(newWindow, segment, segment.NewOffset + done, count, segment.NewRunEnd, false);
            if (std::memcmp(oldBytes, newBytes, count) != 0) {
                return false;
            }
            done += count;
        }
        return true;
    }

    const RangePairAt& pairAt_;
    const std::vector<PiecePlace>& starts_;
    std::atomic<std::size_t> next_{0};
    std::vector<std::atomic<bool>> differs_;
    std::vector<std::exception_ptr> errors_; // by piece, each written by its worker
};
} // namespace

unsigned DefaultCompareWorkers() {
    return std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
}

std::vector<bool> SameRanges(const InputFile& oldFile, const InputFile& newFile,
                             std::size_t pairCount, const RangePairAt& pairAt,
                             const CompareSharing& sharing) {
    // Known before anything is read, so that it does not depend on where the pieces end.
    for (std::size_t pair = 0; pair < pairCount; ++pair) {
        const RangePair range = pairAt(pair);
        if (range.OldOffset + range.Size > oldFile.Size()) {
            throw RangeReadError(pair, true);
        }
        if (range.NewOffset + range.Size > newFile.Size()) {
            throw RangeReadError(pair, false);
        }
    }
    const std::vector<PiecePlace> starts =
        CutIntoPieces(pairCount, pairAt, std::max<std::uint64_t>(sharing.PieceBytes, 1));
    SharedComparison comparison(pairAt, starts, pairCount);
    if (comparison.PieceCount() == 0) {
        return std::vector<bool>(pairCount, true); // empty ranges alone
    }
    const std::size_t workers =
        std::min<std::size_t>(comparison.PieceCount(), std::max(sharing.Workers, 1u));
    // Made here, so that a failed allocation reaches the caller.
    std::vector<std::pair<Window, Window>> windows;
    windows.reserve(workers);
    for (std::size_t w = 0; w < workers; ++w) {
        windows.emplace_back(Window(oldFile), Window(newFile));
    }
    {
        std::vector<std::jthread> helpers;
        helpers.reserve(workers - 1);
        for (std::size_t w = 1; w < workers; ++w) {
            helpers.emplace_back(
                [&comparison, &pair = windows[w]] { comparison.Work(pair.first, pair.second); });
        }
        comparison.Work(windows[0].first, windows[0].second);
    }
    return comparison.Results();
}

std::vector<bool> SameRanges(const InputFile& oldFile, const InputFile& newFile,
                             const std::vector<RangePair>& pairs, const CompareSharing& sharing) {
    return SameRanges(
        oldFile, newFile, pairs.size(), [&pairs](std::size_t pair) { return pairs[pair]; },
        sharing);
}

} // namespace gritwheel
