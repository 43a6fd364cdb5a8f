/*
 * Writes and reads whole files in binary, so that the bytes on disk are exactly those given, and
 * lists folders in a fixed order. WriteSparseFile has a body for Windows and one for POSIX with
 * the same steps: create the file, set its length, then write each piece at its offset. Failures
 * throw with the path in the message.
 */
#include "FileContents.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

#ifdef _WIN32
#include <windows.h>
#include <winioctl.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace gritwheel::testing {

// "ab" becomes the four bytes 'a', 0, 'b', 0.
std::string Utf16(const std::string& text) {
    std::string wide;
    for (const char c : text) {
        wide += c;
        wide += '\0';
    }
    return wide;
}

namespace fs = std::filesystem;

namespace {
// The path keeps its own type down to the stream, so that on Windows a string opens by its 8-bit
// name and a path object by its wide one.
template <class Path> void WriteWhole(const Path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closed before the check, because buffered bytes may fail only when they are flushed.
    out.close();
    if (!out) {
        throw std::runtime_error("cannot write " + fs::path(path).string());
    }
}

template <class Path> std::string ReadWhole(const Path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + fs::path(path).string());
    }
    std::ostringstream bytes;
    // An empty file sets the fail bit on `bytes`, but str() still returns the empty text, so no
    // check follows.
    bytes << in.rdbuf();
    return bytes.str();
}
} // namespace

void WriteFile(const std::string& path, const std::string& bytes) {
    WriteWhole(path, bytes);
}

std::string ReadFile(const std::string& path) {
    return ReadWhole(path);
}

void WriteFile(const fs::path& path, const std::string& bytes) {
    WriteWhole(path, bytes);
}

std::string ReadFile(const fs::path& path) {
    return ReadWhole(path);
}

#ifdef _WIN32
void WriteSparseFile(const std::string& path, std::uint64_t size,
                     const std::vector<std::pair<std::uint64_t, std::string>>& pieces) {
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                    CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        throw std::runtime_error("cannot create " + path);
    }
    DWORD returned = 0;
    // Without the sparse mark NTFS would write every zero up to the last piece.
    bool written =
        DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr) != 0;
    // The length is set before the pieces, so the file has `size` bytes even when there are none,
    // and the gaps read as zeros.
    LARGE_INTEGER end{};
    end.QuadPart = static_cast<LONGLONG>(size);
    written = written && SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file);
    for (const auto& [offset, bytes] : pieces) {
        OVERLAPPED at{};
        // The offset is passed in two halves of 32 bits: 5 GiB, 0x140000000, gives Offset
        // 0x40000000 and OffsetHigh 1.
        at.Offset = static_cast<DWORD>(offset);
        at.OffsetHigh = static_cast<DWORD>(offset >> 32);
        DWORD count = 0;
        // After a first failure the later writes are skipped, but control still reaches
        // CloseHandle before the throw.
        written = written &&
                  ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &count, &at) &&
                  count == bytes.size();
    }
    CloseHandle(file);
    if (!written) {
        throw std::runtime_error("cannot write " + path);
    }
}
#else
void WriteSparseFile(const std::string& path, std::uint64_t size,
                     const std::vector<std::pair<std::uint64_t, std::string>>& pieces) {
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (descriptor < 0) {
        throw std::runtime_error("cannot create " + path);
    }
    // Growing an empty file this way leaves a hole that takes no data blocks where the file system
    // supports it.
    bool written = ::ftruncate(descriptor, static_cast<off_t>(size)) == 0;
    for (const auto& [offset, bytes] : pieces) {
        // A short write counts as a failure, so a piece is never left half written unnoticed.
        written = written &&
                  ::pwrite(descriptor, bytes.data(), bytes.size(), static_cast<off_t>(offset)) ==
                      static_cast<ssize_t>(bytes.size());
    }
    ::close(descriptor);
    if (!written) {
        throw std::runtime_error("cannot write " + path);
    }
}
#endif

std::vector<std::string> NamesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& item : fs::directory_iterator(folder)) {
        names.push_back(item.path().filename().string());
    }
    // Directory order is unspecified; sorting lets a test compare with a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace gritwheel::testing
