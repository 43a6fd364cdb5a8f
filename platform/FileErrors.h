#pragma once

#include "Error.h"

#include <string>
#include <system_error>

namespace gritwheel {

// An errno value, as the C library and POSIX calls report it (the generic category).
std::error_code ErrnoError(int value);
// The calling thread's errno, read at once.
std::error_code LastErrnoError();
// A Windows code, as GetLastError reports it (the system category); Windows only.
std::error_code WindowsError(unsigned long code);
// The calling thread's GetLastError, read at once; Windows only.
std::error_code LastWindowsError();

// Every file and stream failure the tool reports; the message is the finished text, and the
// system's reason, where there is one, stays beside it.
class FileError : public Error {
public:
    explicit FileError(const std::string& text, std::error_code code = {})
        : Error(text), code_(code) {}
    // Empty when the failure has no system reason (a source simply too short, say).
    const std::error_code& Code() const { return code_; }

private:
    std::error_code code_;
};

class CannotOpenFile : public FileError {
public:
    CannotOpenFile(const std::string& path, std::error_code code);
    // For a refusal that has no system code of its own, such as a file that is not regular.
    CannotOpenFile(const std::string& path, const std::string& reason);
};

// A folder given to write into that is not there or is no folder.
class CannotOpenFolder : public FileError {
public:
    CannotOpenFolder(const std::string& path, std::error_code code);
};

class CannotCreateFile : public FileError {
public:
    CannotCreateFile(const std::string& path, std::error_code code);
};

// The two stream errors keep their fixed texts; the system's reason, where there is one, stays
// beside them for front ends that say more.
class StreamError : public FileError {
public:
    using FileError::FileError;
};

class StreamReadError : public StreamError {
public:
    explicit StreamReadError(std::error_code code = {}) : StreamError("Stream read error", code) {}
};

class StreamWriteError : public StreamError {
public:
    explicit StreamWriteError(std::error_code code = {})
        : StreamError("Stream write error", code) {}
};

// The system's description of an error, without the trailing blanks, line breaks and periods,
// so that the error box can add its own period: the C library's text for an errno value, on
// Windows the system's message for its own codes.
std::string SystemReason(const std::error_code& code);
// A system text such as a loader's, trimmed by the same rule.
std::string TrimmedReason(std::string reason);

} // namespace gritwheel
