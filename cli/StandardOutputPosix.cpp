/*
 * The POSIX half of standard output, working on raw descriptors. A check at program start fills
 * closed standard descriptors with the null device, and later writes loop until all bytes are
 * taken or an error is raised.
 */
#include "StandardOutput.h"
#include "platform/FileErrors.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace gritwheel::cli {

bool ReopenClosedStandardDescriptors() {
    bool outputClosed = false;
    for (int descriptor = STDIN_FILENO; descriptor <= STDERR_FILENO; ++descriptor) {
        // Only EBADF means the descriptor is closed.
        if (::fcntl(descriptor, F_GETFD) >= 0 || errno != EBADF) {
            continue;
        }
        // The lowest free number is this one, as every lower one is open by now.
        const int opened = ::open("/dev/null", O_RDWR);
        if (opened < 0) {
            throw Error("Cannot open the null device \"/dev/null\" for a closed standard "
                        "descriptor. " +
                        SystemReason(LastErrnoError()));
        }
        if (opened != descriptor) {
            ::dup2(opened, descriptor);
            ::close(opened);
        }
        // From here on descriptor 1 accepts writes and discards them, so this flag is the only
        // trace that output would be lost.
        outputClosed = outputClosed || descriptor == STDOUT_FILENO;
    }
    return outputClosed;
}

void WriteToStandardOutput(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
        // Interrupted before any byte was taken, so the same bytes are offered again.
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written < 0) {
            throw StandardOutputError(LastErrnoError());
        }
        // Without this a write that takes nothing would repeat forever.
        if (written == 0) {
            throw StandardOutputError(std::make_error_code(std::errc::no_space_on_device));
        }
        // A write may be partial: if 60 of 100 bytes went out, the next round offers the other 40.
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

std::error_code ClosedOutputError() {
    return std::make_error_code(std::errc::bad_file_descriptor);
}

bool StandardErrorIsTerminal() {
    return ::isatty(STDERR_FILENO) != 0;
}

} // namespace gritwheel::cli
