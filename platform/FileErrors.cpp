#include "FileErrors.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <cstring>
#endif

namespace gritwheel {

std::string SystemReason(int systemError) {
#ifdef _WIN32
    char* text = nullptr;
    FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(systemError), 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string reason = text != nullptr ? text : "Error " + std::to_string(systemError);
    LocalFree(text);
#else
    std::string reason = std::strerror(systemError);
#endif
    return TrimmedReason(std::move(reason));
}

std::string TrimmedReason(std::string reason) {
    while (!reason.empty() &&
           (reason.back() == ' ' || reason.back() == '.' || reason.back() == '\r' ||
            reason.back() == '\n' || reason.back() == '\t')) {
        reason.pop_back();
    }
    return reason;
}

CannotOpenFile::CannotOpenFile(const std::string& path, int systemError)
    : FileError("Cannot open file \"" + path + "\". " + SystemReason(systemError)) {}

CannotOpenFile::CannotOpenFile(const std::string& path, const std::string& reason)
    : FileError("Cannot open file \"" + path + "\". " + reason) {}

CannotOpenFolder::CannotOpenFolder(const std::string& path, int systemError)
    : FileError("Cannot open folder \"" + path + "\". " + SystemReason(systemError)) {}

CannotCreateFile::CannotCreateFile(const std::string& path, int systemError)
    : FileError("Cannot create file \"" + path + "\". " + SystemReason(systemError)) {}

} // namespace gritwheel
