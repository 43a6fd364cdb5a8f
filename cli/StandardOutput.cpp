#include "StandardOutput.h"

#include "platform/FileErrors.h"

namespace gritwheel::cli {

namespace {
// Large enough that a long listing costs few system calls, small enough to stay bounded.
constexpr std::size_t kBufferLimit = 64 * 1024;
} // namespace

StandardOutputError::StandardOutputError(const std::error_code& code)
    : Error("Cannot write to standard output. " + SystemReason(code)) {}

StandardOutput& StandardOutput::operator<<(std::string_view text) {
    if (closed_) {
        throw StandardOutputError(ClosedOutputError());
    }
    buffer_ += text;
    if (buffer_.size() >= kBufferLimit) {
        Flush();
    }
    return *this;
}

void StandardOutput::Flush() {
    if (buffer_.empty()) {
        return;
    }
    try {
        WriteToStandardOutput(buffer_);
    } catch (const StandardOutputError&) {
        // What could not be written is not tried again on the way out.
        buffer_.clear();
        throw;
    }
    buffer_.clear();
}

} // namespace gritwheel::cli
