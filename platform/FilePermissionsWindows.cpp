#include "FilePermissions.h"

namespace gritwheel {

std::optional<FilePermissions> PermissionsOf(const InputFile&) {
    return std::nullopt;
}

void GivePermissions(const NewFile&, const FilePermissions&) {}

std::error_code GiveOwnership(const NewFile&, const FilePermissions&) {
    return {};
}

} // namespace gritwheel
