#pragma once

#include <cstddef>
#include <cstdint>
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
// `PieceBytes`, and `Workers` threads (the calling one among them) each take the next piece
// until none is left.
struct CompareSharing {
    std::uint64_t PieceBytes = std::uint64_t{8} << 20;
    unsigned Workers = DefaultCompareWorkers();
};

// For each pair, whether its two ranges hold the same bytes. Each worker reads its piece of
// both files through a window over each, so that a run of ranges that follow each other costs
// one large read per window instead of two reads per range; a pair stops being read once a
// piece of it differs. Raises StreamReadError, before reading, when a range runs past the end
// of its file (whatever bytes come before), and when a file turns out shorter while it is read.
std::vector<bool> SameRanges(const InputFile& oldFile, const InputFile& newFile,
                             const std::vector<RangePair>& pairs,
                             const CompareSharing& sharing = {});

} // namespace gritwheel
