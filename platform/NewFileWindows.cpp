#include "FileErrors.h"
#include "NewFile.h"
#include "PathParts.h"

#include <algorithm>
#include <atomic>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace gritwheel {

namespace {
constexpr std::size_t kLargestWrite = 1u << 30;

std::string TemporaryNameBeside(const std::string& path) {
    static std::atomic<unsigned> counter{0};
    return FolderPart(path) + ".xpac-" + std::to_string(GetCurrentProcessId()) + "-" +
           std::to_string(counter++) + ".tmp";
}

// Created for reading and writing, shared with no one; fails when the name exists.
HANDLE CreateExclusive(const std::string& path) {
    return CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

bool NameExists(DWORD error) {
    return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
}

// The descriptor owns the handle from here on.
int DescriptorOwning(HANDLE handle, const std::string& path) {
    const int descriptor =
        ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDWR | _O_BINARY);
    if (descriptor < 0) {
        CloseHandle(handle);
        throw CannotCreateFile(path, ERROR_TOO_MANY_OPEN_FILES);
    }
    return descriptor;
}
} // namespace

NewFile::NewFile(const std::string& path) : path_(path) {
    HANDLE handle = CreateExclusive(path);
    if (handle != INVALID_HANDLE_VALUE) {
        descriptor_ = DescriptorOwning(handle, path);
        return;
    }
    const DWORD error = GetLastError();
    if (!NameExists(error)) {
        throw CannotCreateFile(path, static_cast<int>(error));
    }
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        throw CannotCreateFile(path, ERROR_ACCESS_DENIED);
    }
    do {
        temporaryPath_ = TemporaryNameBeside(path);
        handle = CreateExclusive(temporaryPath_);
    } while (handle == INVALID_HANDLE_VALUE && NameExists(GetLastError()));
    if (handle == INVALID_HANDLE_VALUE) {
        throw CannotCreateFile(path, static_cast<int>(GetLastError()));
    }
    descriptor_ = DescriptorOwning(handle, path);
}

NewFile::~NewFile() {
    if (!committed_) {
        Discard();
    }
}

void NewFile::Write(const void* data, std::size_t count) {
    const HANDLE handle = reinterpret_cast<HANDLE>(::_get_osfhandle(descriptor_));
    const char* bytes = static_cast<const char*>(data);
    while (count > 0) {
        DWORD written = 0;
        const DWORD want = static_cast<DWORD>(std::min(count, kLargestWrite));
        if (!WriteFile(handle, bytes, want, &written, nullptr)) {
            throw StreamWriteError(static_cast<int>(GetLastError()));
        }
        if (written == 0) {
            throw StreamWriteError(ERROR_DISK_FULL);
        }
        bytes += written;
        count -= written;
    }
}

void NewFile::Commit() {
    const int descriptor = descriptor_;
    descriptor_ = -1;
    if (::_close(descriptor) != 0) {
        const int error = errno;
        Discard();
        throw StreamWriteError(error);
    }
    // An old file held open without sharing refuses the replacement, as it refuses truncation.
    if (!temporaryPath_.empty() &&
        !MoveFileExA(temporaryPath_.c_str(), path_.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        const DWORD error = GetLastError();
        Discard();
        throw CannotCreateFile(path_, static_cast<int>(error));
    }
    committed_ = true;
}

void NewFile::Discard() noexcept {
    if (descriptor_ >= 0) {
        ::_close(descriptor_);
        descriptor_ = -1;
    }
    const std::string& written = temporaryPath_.empty() ? path_ : temporaryPath_;
    DeleteFileA(written.c_str());
    committed_ = true;
}

} // namespace gritwheel
