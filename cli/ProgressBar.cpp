#include "ProgressBar.h"

#include <algorithm>
#include <cinttypes>

namespace gritwheel::cli {

namespace {
constexpr double kMebibyte = 1024.0 * 1024.0;
// Below this the rate says more about the start than about the run.
constexpr double kSecondsBeforeARate = 0.5;

// Rounds to the nearest second before splitting, so 59.6 gives "1:00" and not "0:60"; 3725 gives
// "1:02:05". The value must not be negative, as it is converted to an unsigned number.
std::string Duration(double seconds) {
    const auto whole = static_cast<std::uint64_t>(seconds + 0.5);
    char text[32];
    if (whole >= 3600) {
        std::snprintf(text, sizeof text, "%" PRIu64 ":%02" PRIu64 ":%02" PRIu64, whole / 3600,
                      whole / 60 % 60, whole % 60);
    } else {
        std::snprintf(text, sizeof text, "%" PRIu64 ":%02" PRIu64, whole / 60, whole % 60);
    }
    return text;
}
} // namespace

std::string SearchProgressText(const SearchFigures& figures) {
    char text[192];
    // The larger of the two byte counts is shown as the total, so an unknown total of 0 reads "5.0
    // of 5.0 MiB" and not "5.0 of 0.0 MiB".
    std::snprintf(text, sizeof text,
                  "%.1f of %.1f MiB read, %" PRIu64 " of %" PRIu64 " candidates tried, %" PRIu64
                  " matches",
                  static_cast<double>(figures.BytesRead) / kMebibyte,
                  static_cast<double>(std::max(figures.BytesTotal, figures.BytesRead)) / kMebibyte,
                  figures.Tried, figures.Queued, figures.Matches);
    std::string line = text;
    if (figures.Seconds < kSecondsBeforeARate) {
        return line;
    }
    // With 20 of 50 MiB read in 10 seconds, 10 * 30 / 20 gives "at least 0:15 left". The tests
    // keep the divisor from being 0 and the unsigned difference from wrapping.
    if (!figures.AllQueued && figures.BytesRead != 0 && figures.BytesTotal > figures.BytesRead) {
        // The reading's share of the time, so at least this much is left.
        line +=
            ", at least " +
            Duration(figures.Seconds * static_cast<double>(figures.BytesTotal - figures.BytesRead) /
                     static_cast<double>(figures.BytesRead)) +
            " left";
    } else if (figures.AllQueued && figures.Tried != 0 && figures.Queued > figures.Tried) {
        line += ", " +
                Duration(figures.Seconds * static_cast<double>(figures.Queued - figures.Tried) /
                         static_cast<double>(figures.Tried)) +
                " left";
    }
    return line;
}

std::string ProgressText(const ProgressFigures& figures) {
    const bool finished = figures.BytesOnly
                              ? figures.BytesTotal != 0 && figures.BytesDone >= figures.BytesTotal
                              : figures.EntriesDone == figures.EntryCount;
    double share = 1.0;
    if (!finished && figures.BytesOnly) {
        share = figures.BytesTotal == 0 ? 0.0
                                        : static_cast<double>(figures.BytesDone) /
                                              static_cast<double>(figures.BytesTotal);
    } else if (!finished && figures.BytesTotal != 0) {
        share = static_cast<double>(figures.BytesDone) / static_cast<double>(figures.BytesTotal);
    } else if (!finished) {
        share = static_cast<double>(figures.EntriesDone) / static_cast<double>(figures.EntryCount);
    }
    share = std::clamp(share, 0.0, 1.0);
    constexpr int width = 30;
    const int filled = static_cast<int>(share * width);
    std::string text = "[";
    text.append(static_cast<std::size_t>(filled), '#');
    text.append(static_cast<std::size_t>(width - filled), '-');
    text += "] ";
    char figure[160];
    std::snprintf(figure, sizeof figure, "%3d%% %.1f MiB", static_cast<int>(share * 100),
                  static_cast<double>(figures.BytesDone) / kMebibyte);
    text += figure;
    if (figures.Seconds >= kSecondsBeforeARate && figures.BytesDone != 0) {
        const double rate = static_cast<double>(figures.BytesDone) / figures.Seconds;
        std::snprintf(figure, sizeof figure, ", %.1f MiB/s", rate / kMebibyte);
        text += figure;
        if (!finished && figures.BytesTotal > figures.BytesDone) {
            text += ", " +
                    Duration(static_cast<double>(figures.BytesTotal - figures.BytesDone) / rate) +
                    " left";
        }
    }
    std::snprintf(figure, sizeof figure,
                  figures.BytesOnly ? ", %u/%u files compared" : ", %u/%u entries",
                  figures.EntriesDone, figures.EntryCount);
    text += figure;
    return text;
}

void ProgressBar::Show(std::uint32_t done, std::uint32_t count, std::uint64_t bytes,
                       std::uint64_t total) {
    Draw({done, count, bytes, total}, done == count);
}

void ProgressBar::ShowBytes(std::uint32_t compared, std::uint32_t count, std::uint64_t bytes,
                            std::uint64_t total) {
    ProgressFigures figures{compared, count, bytes, total};
    figures.BytesOnly = true;
    Draw(figures, total != 0 ? bytes == total : compared == count);
}

void ProgressBar::Draw(ProgressFigures figures, bool last) {
    const auto now = std::chrono::steady_clock::now();
    if (drawn_ && !last && now - lastDrawn_ < std::chrono::milliseconds(100)) {
        return;
    }
    lastDrawn_ = now;
    drawn_ = true;
    figures.Seconds = std::chrono::duration<double>(now - started_).count();
    // The line is cleared to its end: a shorter line leaves nothing of a longer one.
    std::fprintf(terminal_, "\r%s\033[K", ProgressText(figures).c_str());
    std::fflush(terminal_);
}

// Does nothing unless a line is drawn, so repeated calls, the destructor's included, are harmless.
// The next Show draws at once.
void ProgressBar::Clear() {
    if (drawn_) {
        std::fputs("\r\033[K", terminal_);
        std::fflush(terminal_);
        drawn_ = false;
    }
}

} // namespace gritwheel::cli
