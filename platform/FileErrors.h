#pragma once

#include "Error.h"

#include <string>

namespace gritwheel {

// Every file and stream failure the tool reports; the message is the finished text.
class FileError : public Error {
public:
    using Error::Error;
};

class CannotOpenFile : public FileError {
public:
    CannotOpenFile(const std::string& path, int systemError);
    // For a refusal that has no system code of its own, such as a file that is not regular.
    CannotOpenFile(const std::string& path, const std::string& reason);
};

// A folder given to write into that is not there or is no folder.
class CannotOpenFolder : public FileError {
public:
    CannotOpenFolder(const std::string& path, int systemError);
};

class CannotCreateFile : public FileError {
public:
    CannotCreateFile(const std::string& path, int systemError);
};

// The two stream errors keep their fixed texts; the system's code, where there is one, stays
// beside them for front ends that say more (0: the source was simply too short).
class StreamError : public FileError {
public:
    StreamError(const char* text, int systemError) : FileError(text), systemError_(systemError) {}
    int SystemError() const { return systemError_; }

private:
    int systemError_;
};

class StreamReadError : public StreamError {
public:
    explicit StreamReadError(int systemError = 0) : StreamError("Stream read error", systemError) {}
};

class StreamWriteError : public StreamError {
public:
    explicit StreamWriteError(int systemError = 0)
        : StreamError("Stream write error", systemError) {}
};

// The system's description of an error code (errno, or on Windows GetLastError's code), without the
// trailing blanks, line breaks and periods, so that the error box can add its own period.
std::string SystemReason(int systemError);
// A system text such as a loader's, trimmed by the same rule.
std::string TrimmedReason(std::string reason);

} // namespace gritwheel
