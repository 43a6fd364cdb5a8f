#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

namespace gritwheel::cli {

// Where a run stands, as the bar shows it.
struct ProgressFigures {
    std::uint32_t EntriesDone = 0;
    std::uint32_t EntryCount = 0;
    std::uint64_t BytesDone = 0;  // data written, the entry being written included
    std::uint64_t BytesTotal = 0; // the archive's size; 0 when unknown
    double Seconds = 0;           // since the run started
    // pack's bar: the share is of the bytes to write alone, which a pack knows only once it
    // has compared every file (those are the entries counted); finished when all are written.
    bool BytesOnly = false;
};

// The bar's line: the share of the archive's bytes (of the entries when its size is unknown),
// bytes done, rate and time left once they mean something, and the entries done.
std::string ProgressText(const ProgressFigures& figures);

// Where a search for names stands.
struct SearchFigures {
    std::uint64_t BytesRead = 0;
    std::uint64_t BytesTotal = 0; // 0 when unknown
    std::uint64_t Tried = 0;
    std::uint64_t Queued = 0;
    bool AllQueued = false; // Queued is the total
    std::uint64_t Matches = 0;
    double Seconds = 0;
};

// discover's line: bytes read of all, candidates tried of those made so far, matches, and the
// time left once it means something: by the bytes while they are read, then by the candidates.
std::string SearchProgressText(const SearchFigures& figures);

// A one-line progress bar on a terminal, redrawn at most ten times a second.
class ProgressBar {
public:
    explicit ProgressBar(std::FILE* terminal)
        : terminal_(terminal), started_(std::chrono::steady_clock::now()) {}
    ~ProgressBar() { Clear(); }
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    // `bytes` done of `total`; the last entry's figures are always drawn.
    void Show(std::uint32_t done, std::uint32_t count, std::uint64_t bytes, std::uint64_t total);
    // pack's: `compared` of `count` files, then `bytes` written of the `total` to write.
    void ShowBytes(std::uint32_t compared, std::uint32_t count, std::uint64_t bytes,
                   std::uint64_t total);
    void Clear();

private:
    // Draws at most ten times a second, and always the `last` figures.
    void Draw(ProgressFigures figures, bool last);

    std::FILE* terminal_;
    std::chrono::steady_clock::time_point started_;
    std::chrono::steady_clock::time_point lastDrawn_{};
    bool drawn_ = false;
};

} // namespace gritwheel::cli
