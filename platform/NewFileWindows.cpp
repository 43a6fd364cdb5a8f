#include "FileErrors.h"
#include "NewFile.h"
#include "OutputFolder.h"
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

// Created for reading and writing, shared with no one but a deletion (the clean-up after
// Ctrl+C runs on a thread of its own); fails when the name exists.
HANDLE CreateExclusive(const std::string& path) {
    return CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, FILE_SHARE_DELETE,
                       nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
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

// Windows has no unnamed files: every new file starts under a temporary name.
void ChooseNewFileWay(NewFileWay) {}
void ChooseDefaultNewFileWay() {}

NewFile::NewFile(const std::string& path) : path_(path), name_(path) {
    Open();
}

NewFile::NewFile(const OutputFolder& folder, const std::string& name, const std::string& path)
    : path_(path), name_(folder.Path() + name) {
    Open();
}

void NewFile::Open() {
    // A folder of that name would refuse the file only at Commit, after all the writing.
    const DWORD attributes = GetFileAttributesA(name_.c_str());
    if (FilePart(name_).empty() ||
        (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)) {
        throw CannotCreateFile(path_, ERROR_ACCESS_DENIED);
    }
    OpenUnderTemporaryName();
}

void NewFile::OpenUnderTemporaryName() {
    HANDLE handle = INVALID_HANDLE_VALUE;
    do {
        temporaryName_ = TemporaryNameBeside(name_);
        registered_.Register(-1, temporaryName_);
        handle = CreateExclusive(temporaryName_);
    } while (handle == INVALID_HANDLE_VALUE && NameExists(GetLastError()));
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        registered_.Release();
        temporaryName_.clear();
        throw CannotCreateFile(path_, static_cast<int>(error));
    }
    descriptor_ = DescriptorOwning(handle, path_);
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
    if (!MoveFileExA(temporaryName_.c_str(), name_.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        const DWORD error = GetLastError();
        Discard();
        throw CannotCreateFile(path_, static_cast<int>(error));
    }
    registered_.Release();
    temporaryName_.clear();
    committed_ = true;
}

void NewFile::Discard() noexcept {
    if (descriptor_ >= 0) {
        ::_close(descriptor_);
        descriptor_ = -1;
    }
    if (!temporaryName_.empty()) {
        DeleteFileA(temporaryName_.c_str());
    }
    registered_.Release();
    committed_ = true;
}

} // namespace gritwheel
