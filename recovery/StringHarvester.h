#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace gritwheel {

// Finds path-like strings in a stream of bytes fed in pieces of any size: runs of path bytes
// (ASCII letters, digits and _-./\~$#@+!&%[]{}) as 8-bit text and as UTF-16LE at either byte
// alignment, 3 to 255 characters long, holding a letter and a "." or a separator. Spaces, quotes
// and "=:,;" end a run, so that a path written in a script or a command line comes out alone.
// It holds only the runs in progress.
class StringHarvester {
public:
    using Sink = std::function<void(std::string_view found)>;

    static constexpr std::size_t kShortest = 3;
    static constexpr std::size_t kLongest = 255;

    explicit StringHarvester(Sink sink) : sink_(std::move(sink)) {}

    void Feed(const unsigned char* bytes, std::size_t count);
    // Ends the stream: runs still open are given to the sink.
    void Finish();

private:
    struct Run {
        std::string Text;
        bool TooLong = false;
    };
    void Extend(Run& run, char c);
    void End(Run& run);
    // Ends the 8-bit run in progress, whose bytes in the current piece are `lastPiece`.
    void EndNarrow(std::string_view lastPiece);

    Sink sink_;
    // The 8-bit run in progress: its length so far, and its bytes from earlier pieces.
    std::size_t narrowLength_ = 0;
    std::string narrowCarried_;
    // UTF-16LE runs of code units starting at even and at odd positions.
    std::array<Run, 2> wide_;
    // The byte before the next one, which a code unit starts with; -1 at the start.
    int previous_ = -1;
    std::uint64_t position_ = 0;
};

} // namespace gritwheel
