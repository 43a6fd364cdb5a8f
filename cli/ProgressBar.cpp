#include "ProgressBar.h"

#include <string>

namespace gritwheel::cli {

void ProgressBar::Show(std::uint32_t done, std::uint32_t count, std::uint64_t bytes) {
    const auto now = std::chrono::steady_clock::now();
    if (drawn_ && done != count && now - lastDrawn_ < std::chrono::milliseconds(100)) {
        return;
    }
    lastDrawn_ = now;
    drawn_ = true;
    constexpr int width = 30;
    const int filled = count == 0 ? width : static_cast<int>(std::uint64_t{done} * width / count);
    const std::string bar = std::string(static_cast<std::size_t>(filled), '#') +
                            std::string(static_cast<std::size_t>(width - filled), '-');
    std::fprintf(terminal_, "\r[%s] %u/%u entries, %.1f MiB", bar.c_str(), done, count,
                 static_cast<double>(bytes) / (1024.0 * 1024.0));
    std::fflush(terminal_);
}

void ProgressBar::Clear() {
    if (drawn_) {
        std::fputs("\r\033[K", terminal_);
        std::fflush(terminal_);
        drawn_ = false;
    }
}

} // namespace gritwheel::cli
