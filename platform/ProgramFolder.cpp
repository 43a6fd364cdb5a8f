/*
 * Asks the system for the running executable's path and keeps the folder part. Neither system call
 * tells how much room it needs, so the buffer doubles until the answer leaves some of it unused.
 */
#include "ProgramFolder.h"

#include "FileErrors.h"
#include "PathParts.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <unistd.h>
#endif

#include <vector>

namespace gritwheel {

std::string ProgramFolder() {
#ifdef _WIN32
    std::vector<char> buffer(MAX_PATH);
    for (;;) {
        const DWORD length =
            GetModuleFileNameA(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) {
            throw FileError("Cannot find the program's own folder");
        }
        // A path that was cut fills the buffer, so a length equal to its size means trying again.
        if (length < buffer.size()) {
            return FolderPart(std::string(buffer.data(), length));
        }
        buffer.resize(buffer.size() * 2);
    }
#else
    std::vector<char> buffer(4096);
    for (;;) {
        const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0) {
            const std::error_code error = LastErrnoError();
            throw FileError("Cannot find the program's own folder. " + SystemReason(error), error);
        }
        // readlink adds no NUL and cuts a long path silently, so 4096 bytes returned into 4096 may
        // be only a part; the next try has 8192.
        if (static_cast<std::size_t>(length) < buffer.size()) {
            return FolderPart(std::string(buffer.data(), static_cast<std::size_t>(length)));
        }
        buffer.resize(buffer.size() * 2);
    }
#endif
}

} // namespace gritwheel
