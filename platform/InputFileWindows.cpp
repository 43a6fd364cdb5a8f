#include "FileErrors.h"
#include "InputFile.h"

#include <algorithm>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace gritwheel {

namespace {
// ReadFile takes a 32-bit count, so a request is cut to 1 GiB at a time; ReadAt needs at least
// three rounds for 3 GiB.
constexpr std::size_t kLargestRead = 1u << 30;

HANDLE HandleOf(int descriptor) {
    return reinterpret_cast<HANDLE>(::_get_osfhandle(descriptor));
}
} // namespace

InputFile::InputFile(const std::string& path, Sharing sharing, InputKind kind) : path_(path) {
    const DWORD share = sharing == Sharing::Readers ? FILE_SHARE_READ : 0;
    // A folder cannot be opened without backup semantics, so it fails here as access denied.
    const HANDLE handle = CreateFileA(path.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        throw CannotOpenFile(path, LastWindowsError());
    }
    // Pipes and character devices have no positions to read at; only a list may be one.
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        if (kind != InputKind::RegularFileOrStream) {
            CloseHandle(handle);
            throw CannotOpenFile(path, std::string("Not a regular file"));
        }
        stream_ = true;
    }
    LARGE_INTEGER size{};
    if (!stream_ && !GetFileSizeEx(handle, &size)) {
        // Saved first, because CloseHandle may replace the last error.
        const DWORD error = GetLastError();
        CloseHandle(handle);
        throw CannotOpenFile(path, WindowsError(error));
    }
    // The descriptor owns the handle from here on.
    descriptor_ = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
    // _open_osfhandle reports failure through errno and not GetLastError, so a fixed Windows code
    // serves as the reason.
    if (descriptor_ < 0) {
        CloseHandle(handle);
        throw CannotOpenFile(path, WindowsError(ERROR_TOO_MANY_OPEN_FILES));
    }
    size_ = stream_ ? 0 : static_cast<std::uint64_t>(size.QuadPart);
}

InputFile::InputFile(const PathBelowFolder& place) : path_(place.Folder + place.RelativePath) {
    // Windows holds folders by path: each one on the way is checked to be no reparse point
    // (a link or a junction), which is as much as can be told before the file is opened.
    const std::string& relative = place.RelativePath;
    for (std::size_t end = relative.find('\\'); end != std::string::npos;
         end = relative.find('\\', end + 1)) {
        const DWORD attributes =
            GetFileAttributesA((place.Folder + relative.substr(0, end)).c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES &&
            (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
            throw CannotOpenFile(path_, std::string(kLinkNotFollowed));
        }
    }
    // The reparse point itself is opened, never what it points to; others may read meanwhile,
    // but not write, replace or delete the file while it is held.
    const HANDLE handle = CreateFileA(path_.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        throw CannotOpenFile(path_, LastWindowsError());
    }
    BY_HANDLE_FILE_INFORMATION information{};
    if (!GetFileInformationByHandle(handle, &information)) {
        const DWORD error = GetLastError();
        CloseHandle(handle);
        throw CannotOpenFile(path_, WindowsError(error));
    }
    if ((information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        CloseHandle(handle);
        throw CannotOpenFile(path_, std::string(kLinkNotFollowed));
    }
    if (GetFileType(handle) != FILE_TYPE_DISK ||
        (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        CloseHandle(handle);
        throw CannotOpenFile(path_, std::string("Not a regular file"));
    }
    descriptor_ = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
    if (descriptor_ < 0) {
        CloseHandle(handle);
        throw CannotOpenFile(path_, WindowsError(ERROR_TOO_MANY_OPEN_FILES));
    }
    size_ = (std::uint64_t{information.nFileSizeHigh} << 32) | information.nFileSizeLow;
}

std::uint64_t InputFile::SizeNow() const {
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(HandleOf(descriptor_), &size)) {
        throw StreamReadError(LastWindowsError());
    }
    return static_cast<std::uint64_t>(size.QuadPart);
}

FileVersion InputFile::Version() const {
    BY_HANDLE_FILE_INFORMATION information{};
    if (!GetFileInformationByHandle(HandleOf(descriptor_), &information)) {
        throw StreamReadError(LastWindowsError());
    }
    const std::uint64_t written =
        (std::uint64_t{information.ftLastWriteTime.dwHighDateTime} << 32) |
        information.ftLastWriteTime.dwLowDateTime;
    // FILETIME counts 100-nanosecond steps.
    return {information.dwVolumeSerialNumber,
            (std::uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow,
            (std::uint64_t{information.nFileSizeHigh} << 32) | information.nFileSizeLow,
            static_cast<std::int64_t>(written) * 100};
}

InputFile::~InputFile() {
    if (descriptor_ >= 0) {
        ::_close(descriptor_);
    }
}

std::size_t InputFile::ReadAt(std::uint64_t offset, void* buffer, std::size_t count) const {
    const HANDLE handle = HandleOf(descriptor_);
    std::size_t done = 0;
    while (done < count) {
        const std::uint64_t position = offset + done;
        OVERLAPPED at{};
        // The 64-bit position goes in as two halves: 0x100000010 gives Offset 0x10 and OffsetHigh
        // 1.
        at.Offset = static_cast<DWORD>(position);
        at.OffsetHigh = static_cast<DWORD>(position >> 32);
        const DWORD want = static_cast<DWORD>(std::min(count - done, kLargestRead));
        DWORD got = 0;
        if (!ReadFile(handle, static_cast<char*>(buffer) + done, want, &got, &at)) {
            // With an explicit position, a read starting at the end fails with this code; it ends
            // the loop like a zero count, and the bytes already read are returned.
            if (GetLastError() == ERROR_HANDLE_EOF) {
                break;
            }
            throw StreamReadError(LastWindowsError());
        }
        if (got == 0) {
            break;
        }
        done += got;
    }
    return done;
}

std::size_t InputFile::ReadNext(void* buffer, std::size_t count) {
    DWORD got = 0;
    if (!ReadFile(HandleOf(descriptor_), buffer, static_cast<DWORD>(std::min(count, kLargestRead)),
                  &got, nullptr)) {
        // The writer closing its end is the end of a pipe.
        if (GetLastError() == ERROR_BROKEN_PIPE || GetLastError() == ERROR_HANDLE_EOF) {
            return 0;
        }
        throw StreamReadError(LastWindowsError());
    }
    return got;
}

} // namespace gritwheel
