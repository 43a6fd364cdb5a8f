#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>

namespace gritwheel::cli {

// A one-line progress bar on a terminal, redrawn at most ten times a second.
class ProgressBar {
public:
    explicit ProgressBar(std::FILE* terminal) : terminal_(terminal) {}
    ~ProgressBar() { Clear(); }
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    void Show(std::uint32_t done, std::uint32_t count, std::uint64_t bytes);
    void Clear();

private:
    std::FILE* terminal_;
    std::chrono::steady_clock::time_point lastDrawn_{};
    bool drawn_ = false;
};

} // namespace gritwheel::cli
