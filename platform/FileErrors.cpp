/*
 * Wraps errno values and Windows codes as std::error_code and builds the texts of the file errors
 * from them. The category given when a code is wrapped decides later who words it: strerror for
 * generic codes, FormatMessageA for system codes on Windows. The exception constructors append the
 * reason to the quoted path and pass any code on to FileError.
 */
#include "FileErrors.h"

#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
#endif

namespace gritwheel {

std::error_code ErrnoError(int value) {
    return {value, std::generic_category()};
}

std::error_code LastErrnoError() {
    return ErrnoError(errno);
}

std::error_code WindowsError(unsigned long code) {
    return {static_cast<int>(code), std::system_category()};
}

std::error_code LastWindowsError() {
#ifdef _WIN32
    return WindowsError(GetLastError());
#else
    return LastErrnoError();
#endif
}

std::string SystemReason(const std::error_code& code) {
#ifdef _WIN32
    if (code.category() == std::system_category()) {
        // Stays null when the system has no text for the code; code 99999 would then read "Error
        // 99999".
        char* text = nullptr;
        FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                           FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, static_cast<DWORD>(code.value()), 0, reinterpret_cast<char*>(&text),
                       0, nullptr);
        std::string reason = text != nullptr ? text : "Error " + std::to_string(code.value());
        // FormatMessageA allocated this buffer, and reason already holds its own copy.
        LocalFree(text);
        return TrimmedReason(std::move(reason));
    }
#endif
    if (code.category() == std::generic_category()) {
        return TrimmedReason(std::strerror(code.value()));
    }
    return TrimmedReason(code.message());
}

std::string TrimmedReason(std::string reason) {
    // The empty test must come first, since back() needs a character. "Access is denied.\r\n"
    // loses three characters and becomes "Access is denied".
    while (!reason.empty() &&
           (reason.back() == ' ' || reason.back() == '.' || reason.back() == '\r' ||
            reason.back() == '\n' || reason.back() == '\t')) {
        reason.pop_back();
    }
    return reason;
}

CannotOpenFile::CannotOpenFile(const std::string& path, std::error_code code)
    : FileError("Cannot open file \"" + path + "\". " + SystemReason(code), code) {}

CannotOpenFile::CannotOpenFile(const std::string& path, const std::string& reason)
    : FileError("Cannot open file \"" + path + "\". " + reason) {}

CannotOpenFolder::CannotOpenFolder(const std::string& path, std::error_code code)
    : FileError("Cannot open folder \"" + path + "\". " + SystemReason(code), code) {}

CannotCreateFile::CannotCreateFile(const std::string& path, std::error_code code)
    : FileError("Cannot create file \"" + path + "\". " + SystemReason(code), code) {}

} // namespace gritwheel
