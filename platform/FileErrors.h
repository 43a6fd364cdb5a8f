#pragma once

#include <stdexcept>
#include <string>

namespace gritwheel {

// Every file and stream failure the tool reports; the message is the finished text.
class FileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class CannotOpenFile : public FileError {
public:
    CannotOpenFile(const std::string& path, int systemError);
};

class CannotCreateFile : public FileError {
public:
    CannotCreateFile(const std::string& path, int systemError);
};

class StreamReadError : public FileError {
public:
    StreamReadError() : FileError("Stream read error") {}
};

class StreamWriteError : public FileError {
public:
    StreamWriteError() : FileError("Stream write error") {}
};

// The system's description of an error code (errno, or on Windows GetLastError's code), without the
// trailing blanks, line breaks and periods, so that the error box can add its own period.
std::string SystemReason(int systemError);

} // namespace gritwheel
