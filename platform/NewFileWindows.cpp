#include "FileErrors.h"
#include "NewFile.h"
#include "OutputFolder.h"
#include "PathParts.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <fcntl.h>
#include <io.h>
#include <memory>
#include <utility>
#include <vector>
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

FileIdentity IdentityOf(const BY_HANDLE_FILE_INFORMATION& information) {
    return {information.dwVolumeSerialNumber,
            (std::uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow};
}

bool NameExists(DWORD error) {
    return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
}

// Marks the open file to go when its last handle closes, or takes the mark back. A temporary
// file carries it until it is complete, so that even a kill leaves nothing of it.
bool SetDeleteOnClose(HANDLE handle, bool deleteOnClose) {
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = deleteOnClose ? TRUE : FALSE;
    return SetFileInformationByHandle(handle, FileDispositionInfo, &disposition,
                                      sizeof disposition) != 0;
}

// Renames the open file to `path` (made absolute, as the call needs it), replacing a file of
// that name only when `replace`. Returns false with GetLastError's code set.
bool RenameOpenFile(HANDLE handle, const std::string& path, bool replace) {
    const DWORD fullSize = GetFullPathNameA(path.c_str(), 0, nullptr, nullptr);
    if (fullSize == 0) {
        return false;
    }
    std::string full(fullSize, '\0');
    const DWORD fullLength = GetFullPathNameA(path.c_str(), fullSize, full.data(), nullptr);
    if (fullLength == 0 || fullLength >= fullSize) {
        return false;
    }
    full.resize(fullLength);
    const int wideLength =
        MultiByteToWideChar(CP_ACP, 0, full.data(), static_cast<int>(full.size()), nullptr, 0);
    if (wideLength == 0) {
        return false;
    }
    // The structure ends in the name; it is allocated with room for all of it.
    const std::size_t nameBytes = static_cast<std::size_t>(wideLength) * sizeof(WCHAR);
    std::vector<std::byte> buffer(sizeof(FILE_RENAME_INFO) + nameBytes);
    auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    rename->ReplaceIfExists = replace ? TRUE : FALSE;
    rename->RootDirectory = nullptr;
    rename->FileNameLength = static_cast<DWORD>(nameBytes);
    MultiByteToWideChar(CP_ACP, 0, full.data(), static_cast<int>(full.size()), rename->FileName,
                        wideLength);
    return SetFileInformationByHandle(handle, FileRenameInfo, rename,
                                      static_cast<DWORD>(buffer.size())) != 0;
}

HANDLE HandleOf(int descriptor) {
    return reinterpret_cast<HANDLE>(::_get_osfhandle(descriptor));
}

// Takes the mark back and renames the open file; GetLastError's code, 0 when it is done.
DWORD RenameUnmarked(HANDLE handle, const std::string& path, bool replace) {
    if (!SetDeleteOnClose(handle, false)) {
        return GetLastError();
    }
    return RenameOpenFile(handle, path, replace) ? 0 : GetLastError();
}

// The descriptor owns the handle from here on.
int DescriptorOwning(HANDLE handle, const std::string& path) {
    const int descriptor =
        ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDWR | _O_BINARY);
    if (descriptor < 0) {
        CloseHandle(handle);
        throw CannotCreateFile(path, WindowsError(ERROR_TOO_MANY_OPEN_FILES));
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
    : path_(path), outputFolder_(&folder), name_(folder.Path() + name) {
    Open();
}

void NewFile::Open() {
    // A folder of that name would refuse the file only at Commit, after all the writing.
    const DWORD attributes = GetFileAttributesA(name_.c_str());
    if (FilePart(name_).empty() ||
        (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)) {
        throw CannotCreateFile(path_, WindowsError(ERROR_ACCESS_DENIED));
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
    registered_.Created();
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        registered_.Release();
        temporaryName_.clear();
        throw CannotCreateFile(path_, WindowsError(error));
    }
    // Where the file system cannot mark it, the file is still removed by the ordinary clean-up
    // and by the interruption handler; only a kill would leave it.
    SetDeleteOnClose(handle, true);
    descriptor_ = DescriptorOwning(handle, path_);
}

void NewFile::CloseCommitted() {
    committed_ = true;
    if (::_close(std::exchange(descriptor_, -1)) != 0) {
        throw StreamWriteError(LastErrnoError());
    }
}

void NewFile::Write(const void* data, std::size_t count) {
    const HANDLE handle = HandleOf(descriptor_);
    const char* bytes = static_cast<const char*>(data);
    while (count > 0) {
        DWORD written = 0;
        const DWORD want = static_cast<DWORD>(std::min(count, kLargestWrite));
        if (!WriteFile(handle, bytes, want, &written, nullptr)) {
            throw StreamWriteError(LastWindowsError());
        }
        if (written == 0) {
            throw StreamWriteError(WindowsError(ERROR_DISK_FULL));
        }
        bytes += written;
        count -= written;
    }
}

void NewFile::Commit() {
    // Renamed while open. An old file held open without sharing refuses the replacement, as it
    // refuses truncation.
    if (const DWORD error = RenameUnmarked(HandleOf(descriptor_), name_, true); error != 0) {
        Discard();
        throw CannotCreateFile(path_, WindowsError(error));
    }
    registered_.Release();
    temporaryName_.clear();
    CloseCommitted();
}

// The system has no way to swap two names at once, so an older file is replaced only by Commit:
// nothing is ever kept aside, and Ctrl+C finds only temporary files marked delete-on-close.
std::optional<OlderFile> NewFile::CommitKeepingOlder() {
    const HANDLE handle = HandleOf(descriptor_);
    BY_HANDLE_FILE_INFORMATION information{};
    if (!GetFileInformationByHandle(handle, &information)) {
        throw StreamWriteError(LastWindowsError());
    }
    if (const DWORD error = RenameUnmarked(handle, name_, false); error != 0) {
        if (NameExists(error)) {
            SetDeleteOnClose(handle, true); // Commit may still replace it, or it goes
            return std::nullopt;
        }
        Discard();
        throw CannotCreateFile(path_, WindowsError(error));
    }
    registered_.Release();
    temporaryName_.clear();
    CloseCommitted();
    return OlderFile(name_, IdentityOf(information));
}

// Nothing is kept, so nothing goes.
void OlderFile::Drop(const OutputFolder&) noexcept {}

void OlderFile::PutBack(const OutputFolder&) noexcept {
    // Opened without following a reparse point, so a link put there is judged by itself.
    const HANDLE handle =
        CreateFileA(name_.c_str(), FILE_READ_ATTRIBUTES | DELETE,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                    FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return;
    }
    BY_HANDLE_FILE_INFORMATION information{};
    if (GetFileInformationByHandle(handle, &information) &&
        (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
        IdentityOf(information) == replacement_) {
        FILE_DISPOSITION_INFO disposition{};
        disposition.DeleteFile = TRUE;
        SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition);
    }
    CloseHandle(handle);
}

namespace {
// Whether the process `maker` runs, as far as this process can tell.
bool Runs(std::uint64_t maker) {
    const auto process = static_cast<DWORD>(maker);
    if (process != maker || process == 0) {
        return true; // no process of this system: not this program's name, so left alone
    }
    if (process == GetCurrentProcessId()) {
        return true;
    }
    const HANDLE handle = OpenProcess(SYNCHRONIZE, FALSE, process);
    if (handle == nullptr) {
        return GetLastError() != ERROR_INVALID_PARAMETER; // refused: it runs
    }
    // A process that has ended lives on as an object while someone holds it.
    const bool running = WaitForSingleObject(handle, 0) == WAIT_TIMEOUT;
    CloseHandle(handle);
    return running;
}

struct CloseSearch {
    void operator()(HANDLE search) const { FindClose(search); }
};
} // namespace

void RemoveStaleTemporaryNames(const OutputFolder& folder) {
    WIN32_FIND_DATAA item{};
    const HANDLE first = FindFirstFileA((folder.Path() + ".xpac-*.tmp").c_str(), &item);
    if (first == INVALID_HANDLE_VALUE) {
        return;
    }
    const std::unique_ptr<void, CloseSearch> search(first);
    do {
        // The pattern also meets short names: the long name decides.
        const std::optional<std::uint64_t> maker = MakerOfTemporaryName(item.cFileName);
        constexpr DWORD kNotRegular = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;
        if (maker && (item.dwFileAttributes & kNotRegular) == 0 && !Runs(*maker)) {
            DeleteFileA((folder.Path() + item.cFileName).c_str());
        }
    } while (FindNextFileA(search.get(), &item));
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
