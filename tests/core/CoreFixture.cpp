#include "CoreFixture.h"

#include "hashlib/HashLibrary.h"
#include "platform/FileErrors.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#ifdef _WIN32
#include <windows.h>
#include <winioctl.h>
#else
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace gritwheel::testing {

namespace fs = std::filesystem;

TempFolder::TempFolder() {
#ifdef _WIN32
    static unsigned counter = 0;
    for (;;) {
        const fs::path candidate =
            fs::temp_directory_path() / ("gritwheel-core-" + std::to_string(GetCurrentProcessId()) +
                                         "-" + std::to_string(counter++));
        if (CreateDirectoryA(candidate.string().c_str(), nullptr)) {
            path_ = candidate;
            return;
        }
        if (GetLastError() != ERROR_ALREADY_EXISTS) {
            throw std::runtime_error("cannot create " + candidate.string());
        }
    }
#else
    std::string pattern = (fs::temp_directory_path() / "gritwheel-core-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed for " + pattern);
    }
    path_ = pattern;
#endif
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + path);
    }
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path);
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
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
    LARGE_INTEGER end{};
    end.QuadPart = static_cast<LONGLONG>(size);
    written = written && SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file);
    for (const auto& [offset, bytes] : pieces) {
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(offset);
        at.OffsetHigh = static_cast<DWORD>(offset >> 32);
        DWORD count = 0;
        written = written &&
                  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &count, &at) &&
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
    bool written = ::ftruncate(descriptor, static_cast<off_t>(size)) == 0;
    for (const auto& [offset, bytes] : pieces) {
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

std::map<std::string, std::string> FilesBelow(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& item : fs::recursive_directory_iterator(folder)) {
        if (item.is_regular_file()) {
            files[fs::relative(item.path(), folder).generic_string()] =
                ReadFile(item.path().string());
        }
    }
    return files;
}

std::vector<std::string> NamesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& item : fs::directory_iterator(folder)) {
        names.push_back(item.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

const HashRoutine& LibraryHash() {
    static const HashLibrary library(GRITWHEEL_HASH_LIBRARY);
    static const HashRoutine routine = [](const std::string& text) { return library.Hash(text); };
    return routine;
}

PathHash PathHashOf(const std::string& path) {
    return LibraryHash()(HashedText(path));
}

std::string ListText(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) {
        text += line + "\n";
    }
    return text;
}

NameBase NameBaseOf(const std::vector<std::string>& lines) {
    NameBase base;
    base.Lines = lines;
    base.Keys = BuildHashKeys(base.Lines, LibraryHash(), [] {});
    return base;
}

void RecordingSink::EntryStarting(const EntryReport& report) {
    rows.push_back({report.Index, report.Count, report.Name, report.Known, report.Entry});
}

#ifndef _WIN32
ChildResult RunWithFileSizeLimit(std::uint64_t limit, const std::function<void()>& work) {
    const pid_t child = ::fork();
    if (child < 0) {
        throw std::runtime_error("fork failed");
    }
    if (child == 0) {
        // Past the limit the write fails with EFBIG instead of the signal ending the child.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit fileSize{static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
        ::setrlimit(RLIMIT_FSIZE, &fileSize);
        int code = 0;
        try {
            work();
        } catch (const StreamWriteError&) {
            code = 1;
        } catch (const FileError&) {
            code = 2;
        } catch (...) {
            code = 3;
        }
        ::_exit(code);
    }
    int status = 0;
    pid_t waited = 0;
    do {
        waited = ::waitpid(child, &status, 0);
    } while (waited < 0 && errno == EINTR);
    if (waited != child || !WIFEXITED(status)) {
        return ChildResult::OtherFailure;
    }
    switch (WEXITSTATUS(status)) {
    case 0:
        return ChildResult::Completed;
    case 1:
        return ChildResult::StreamWriteFailed;
    case 2:
        return ChildResult::OtherFileError;
    default:
        return ChildResult::OtherFailure;
    }
}
#endif

} // namespace gritwheel::testing
