#include "FileErrors.h"
#include "FilePermissions.h"
#include "InputFile.h"
#include "NewFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace gritwheel {

std::optional<FilePermissions> PermissionsOf(const InputFile& file) {
    struct stat status {};
    if (::fstat(file.Descriptor(), &status) != 0) {
        return std::nullopt;
    }
    // The mask drops the file type bits: 0100644 becomes 0644.
    return FilePermissions{static_cast<std::uint32_t>(status.st_mode & 07777), status.st_uid,
                           status.st_gid, static_cast<std::uint64_t>(status.st_nlink)};
}

void GivePermissions(const NewFile& file, const FilePermissions& permissions) {
    ::fchmod(file.Descriptor(), static_cast<mode_t>(permissions.Mode));
}

std::error_code GiveOwnership(const NewFile& file, const FilePermissions& permissions) {
    // The owner goes first because fchown may clear the set-user and set-group bits, which fchmod
    // then restores.
    if (::fchown(file.Descriptor(), permissions.Owner, permissions.Group) != 0 ||
        ::fchmod(file.Descriptor(), static_cast<mode_t>(permissions.Mode)) != 0) {
        return LastErrnoError();
    }
    return {};
}

std::error_code WriteRefusal(const std::string& path) {
    return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0 ? LastErrnoError()
                                                                      : std::error_code();
}

} // namespace gritwheel
