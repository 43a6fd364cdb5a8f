#include "FilePermissions.h"
#include "InputFile.h"
#include "NewFile.h"

#include <sys/stat.h>

namespace gritwheel {

std::optional<FilePermissions> PermissionsOf(const InputFile& file) {
    struct stat status {};
    if (::fstat(file.Descriptor(), &status) != 0) {
        return std::nullopt;
    }
    return FilePermissions{static_cast<std::uint32_t>(status.st_mode & 07777)};
}

void GivePermissions(const NewFile& file, const FilePermissions& permissions) {
    ::fchmod(file.Descriptor(), static_cast<mode_t>(permissions.Mode));
}

} // namespace gritwheel
