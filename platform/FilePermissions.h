#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <system_error>

namespace gritwheel {

class InputFile;
class NewFile;

// Who may read, write and run a file, as POSIX keeps it with the file (its mode bits). On
// Windows a new file takes its rights from its folder, and none are known here.
struct FilePermissions {
    std::uint32_t Mode = 0;
    std::uint32_t Owner = 0;
    std::uint32_t Group = 0;
    std::uint64_t Links = 1; // the file's names: a replacement by rename takes one of them
};

// The rights of an open file; none when the system cannot tell.
std::optional<FilePermissions> PermissionsOf(const InputFile& file);

// Gives a new file the rights of another, as far as the system lets it; a new file that cannot
// take them keeps its own, which still lets its owner read and write it.
void GivePermissions(const NewFile& file, const FilePermissions& permissions);

// Gives a new file the owner, group and rights of another; the system's reason when it cannot.
std::error_code GiveOwnership(const NewFile& file, const FilePermissions& permissions);

// Why this process may not write the file at `path`, as the system would refuse opening it for
// writing (the mode for this user, a read-only file system; on Windows the read-only
// attribute); empty when it may. A replacement by rename would need only the folder's rights,
// and would go past what the file's own say.
std::error_code WriteRefusal(const std::string& path);

} // namespace gritwheel
