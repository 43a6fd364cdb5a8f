/*
 * Opens a file through the Windows API, wraps the handle in a C runtime descriptor and fetches the
 * handle back for each read. Until the wrapping succeeds, a failure has to close the handle
 * itself; afterwards closing the descriptor closes both. ReadAt passes an explicit position with
 * each call, while ReadNext takes whatever the stream delivers next.
 */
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
