#include "FileErrors.h"

#include <cstring>

namespace gritwheel {

std::string SystemReason(int systemError) {
    std::string reason = std::strerror(systemError);
    while (!reason.empty() &&
           (reason.back() == ' ' || reason.back() == '.' || reason.back() == '\r' ||
            reason.back() == '\n' || reason.back() == '\t')) {
        reason.pop_back();
    }
    return reason;
}

CannotOpenFile::CannotOpenFile(const std::string& path, int systemError)
    : FileError("Cannot open file \"" + path + "\". " + SystemReason(systemError)) {}

CannotCreateFile::CannotCreateFile(const std::string& path, int systemError)
    : FileError("Cannot create file \"" + path + "\". " + SystemReason(systemError)) {}

} // namespace gritwheel
