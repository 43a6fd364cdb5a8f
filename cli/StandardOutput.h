#pragma once

#include "platform/Error.h"

#include <string>
#include <string_view>
#include <system_error>

namespace gritwheel::cli {

// Standard output could not be written; the message names it and gives the system's reason.
class StandardOutputError : public Error {
public:
    explicit StandardOutputError(const std::error_code& code);
};

// Call first of all: a closed descriptor 0, 1 or 2 gets the null device, so that no file the
// program opens later takes its number and receives the output. Returns whether standard output
// was closed. Raises Error when the null device cannot be opened.
bool ReopenClosedStandardDescriptors();

// Standard output for scripts: buffered, and every failure to write it an error.
class StandardOutput {
public:
    // `closed`: standard output was closed at start; the first write reports it.
    explicit StandardOutput(bool closed) : closed_(closed) {}
    StandardOutput(const StandardOutput&) = delete;
    StandardOutput& operator=(const StandardOutput&) = delete;

    StandardOutput& operator<<(std::string_view text);
    // Hands everything written so far to the system. Raises StandardOutputError.
    void Flush();

private:
    bool closed_;
    std::string buffer_;
};

// The system's half: writes all of `bytes` to standard output or raises StandardOutputError.
void WriteToStandardOutput(std::string_view bytes);
// The system's reason for a standard output that is not there.
std::error_code ClosedOutputError();
// Whether standard error is a terminal (a console on Windows), where a progress bar can be drawn.
bool StandardErrorIsTerminal();

} // namespace gritwheel::cli
