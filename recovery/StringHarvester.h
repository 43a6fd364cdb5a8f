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

    Sink sink_;
    Run narrow_;
    // UTF-16LE code units starting at even and at odd positions.
    std::array<Run, 2> wide_;
    std::array<int, 2> lowByte_ = {-1, -1};
    std::uint64_t position_ = 0;
};

// Whether a byte may be part of a harvested path.
bool IsPathByte(unsigned char byte);
// Whether a run of path bytes is worth trying as a name.
bool LooksLikePath(std::string_view run);

} // namespace gritwheel
