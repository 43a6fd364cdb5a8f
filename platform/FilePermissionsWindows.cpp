#include "FileErrors.h"
#include "FilePermissions.h"

#include <windows.h>

namespace gritwheel {

std::optional<FilePermissions> PermissionsOf(const InputFile&) {
    return std::nullopt;
}

void GivePermissions(const NewFile&, const FilePermissions&) {}

std::error_code GiveOwnership(const NewFile&, const FilePermissions&) {
    return {};
}

std::error_code WriteRefusal(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        return WindowsError(ERROR_ACCESS_DENIED);
    }
    return {};
}

} // namespace gritwheel
