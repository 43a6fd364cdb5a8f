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

// The pairs cut at piece boundaries; piece p is segments [Starts[p], Starts[p + 1]).
struct Pieces {
    std::vector<Segment> Segments;
    std::vector<std::size_t> Starts;

    std::size_t Count() const { return Starts.size() - 1; }
};

Pieces CutIntoPieces(const std::vector<RangePair>& pairs, std::uint64_t pieceBytes) {
    Pieces pieces;
    pieces.Starts.push_back(0);
    std::uint64_t filled = 0;
    for (std::size_t pair = 0; pair < pairs.size(); ++pair) {
        const RangePair& range = pairs[pair];
        for (std::uint64_t done = 0; done < range.Size;) {
            const std::uint64_t size = std::min(range.Size - done, pieceBytes - filled);
            pieces.Segments.push_back(
                {pair, range.OldOffset + done, range.NewOffset + done, size, 0, 0});
            done += size;
            filled += size;
            if (filled == pieceBytes) {
                pieces.Starts.push_back(pieces.Segments.size());
                filled = 0;
            }
        }
    }
    if (pieces.Starts.back() != pieces.Segments.size()) {
        pieces.Starts.push_back(pieces.Segments.size());
    }
    for (std::size_t piece = 0; piece + 1 < pieces.Starts.size(); ++piece) {
        std::uint64_t oldRunEnd = 0;
        std::uint64_t newRunEnd = 0;
        for (std::size_t s = pieces.Starts[piece + 1]; s-- > pieces.Starts[piece];) {
            Segment& segment = pieces.Segments[s];
            const std::uint64_t oldEnd = segment.OldOffset + segment.Size;
            const std::uint64_t newEnd = segment.NewOffset + segment.Size;
            const bool last = s + 1 == pieces.Starts[piece + 1];
            const Segment* next = last ? nullptr : &pieces.Segments[s + 1];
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
    return pieces;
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
    SharedComparison(const Pieces& pieces, std::size_t pairCount)
        : pieces_(pieces), differs_(pairCount), errors_(pieces.Segments.size()) {}

    // Takes pieces until none is left.
    void Work(Window& oldWindow, Window& newWindow) {
        for (std::size_t piece = next_++; piece < pieces_.Count(); piece = next_++) {
            for (std::size_t s = pieces_.Starts[piece]; s < pieces_.Starts[piece + 1]; ++s) {
                const Segment& segment = pieces_.Segments[s];
                if (differs_[segment.Pair].load(std::memory_order_relaxed)) {
                    continue;
                }
                try {
                    if (!Same(segment, oldWindow, newWindow)) {
                        differs_[segment.Pair].store(true, std::memory_order_relaxed);
                    }
                } catch (...) {
                    // Raised once every piece is done, the first pair's first.
                    errors_[s] = std::current_exception();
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
    static bool Same(const Segment& segment, Window& oldWindow, Window& newWindow) {
        for (std::uint64_t done = 0; done < segment.Size;) {
            const auto count =
                static_cast<std::size_t>(std::min<std::uint64_t>(kWindow, segment.Size - done));
            const char* oldBytes = oldWindow.At(segment.OldOffset + done, count, segment.OldRunEnd);
            const char* newBytes = newWindow.At(segment.NewOffset + done, count, segment.NewRunEnd);
            if (std::memcmp(oldBytes, newBytes, count) != 0) {
                return false;
            }
            done += count;
        }
        return true;
    }

    const Pieces& pieces_;
    std::atomic<std::size_t> next_{0};
    std::vector<std::atomic<bool>> differs_;
    std::vector<std::exception_ptr> errors_; // by segment, each written by its piece's worker
};
} // namespace

unsigned DefaultCompareWorkers() {
    return std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
}

std::vector<bool> SameRanges(const InputFile& oldFile, const InputFile& newFile,
                             const std::vector<RangePair>& pairs, const CompareSharing& sharing) {
    // Known before anything is read, so that it does not depend on where the pieces end.
    for (const RangePair& pair : pairs) {
        if (pair.OldOffset + pair.Size > oldFile.Size() ||
            pair.NewOffset + pair.Size > newFile.Size()) {
            throw StreamReadError();
        }
    }
    const Pieces pieces = CutIntoPieces(pairs, std::max<std::uint64_t>(sharing.PieceBytes, 1));
    if (pieces.Count() == 0) {
        return std::vector<bool>(pairs.size(), true); // empty ranges alone
    }
    SharedComparison comparison(pieces, pairs.size());
    const std::size_t workers =
        std::min<std::size_t>(pieces.Count(), std::max(sharing.Workers, 1u));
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

} // namespace gritwheel
