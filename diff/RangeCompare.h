#pragma once

#include "platform/FileErrors.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace gritwheel {

class InputFile;

// `Size` bytes at `OldOffset` in the old file and at `NewOffset` in the new one.
struct RangePair {
    std::uint64_t OldOffset = 0;
    std::uint64_t NewOffset = 0;
    std::uint64_t Size = 0;
};

// The threads a comparison takes by default: up to four. The page cache's copies into each
// thread's windows are most of the time, and they spread over threads; more gain little with a
// warm cache and read a file from disk in more streams at once, which is slower.
unsigned DefaultCompareWorkers();

// How the comparison is shared out: the pairs, in their order, are cut into pieces of about
// `PieceBytes` (and at most kPiecePairs pairs, so that a worker's notes on one stay small), and
// `Workers` threads (the calling one among them) each take the next piece until none is left.
inline constexpr std::size_t kPiecePairs = 4096;
struct CompareSharing {
    std::uint64_t PieceBytes = std::uint64_t{8} << 20;
    unsigned Workers = DefaultCompareWorkers();
};

// A range of one pair that could not be read whole: which pair, and in which file.
class RangeReadError : public StreamReadError {
public:
    RangeReadError(std::size_t pair, bool inOldFile, std::error_code code = {})
        : StreamReadError(code), pair_(pair), inOldFile_(inOldFile) {}
    std::size_t Pair() const { return pair_; }
    bool InOldFile() const { return inOldFile_; }

private:
    std::size_t pair_;
    bool inOldFile_;
};

// Pair `i` of a comparison, asked for from several threads at once: the pairs are not kept, so
// that millions of them cost nothing beyond what their owner holds already.
using RangePairAt = std::function<RangePair(std::size_t pair)>;

// For each pair, whether its two ranges hold the same bytes. Each worker reads its piece of
// both files through a window over each, so that a run of ranges that follow each other costs
// one large read per window instead of two reads per range; a pair stops being read once a
// piece of it differs. Raises RangeReadError, before reading, when a range runs past the end
// of its file (whatever bytes come before, the first such pair), and when a file turns out
// shorter while it is read or a read fails (the first such pair in order).
std::vector<bool> SameRanges(const InputFile& oldFile, const InputFile& newFile,
                             std::size_t pairCount, const RangePairAt& pairAt,
                             const CompareSharing& sharing = {});
std::vector<bool> SameRanges(const InputFile& oldFile, const InputFile& newFile,
                             const std::vector<RangePair>& pairs,
                             const CompareSharing& sharing = {});

} // namespace gritwheel
