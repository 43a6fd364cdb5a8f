#pragma once

#include <cstdint>
#include <optional>

namespace gritwheel {

class InputFile;
class NewFile;

// Who may read, write and run a file, as POSIX keeps it with the file (its mode bits). On
// Windows a new file takes its rights from its folder, and none are known here.
struct FilePermissions {
    std::uint32_t Mode = 0;
};

// The rights of an open file; none when the system cannot tell.
std::optional<FilePermissions> PermissionsOf(const InputFile& file);

// Gives a new file the rights of another, as far as the system lets it; a new file that cannot
// take them keeps its own, which still lets its owner read and write it.
void GivePermissions(const NewFile& file, const FilePermissions& permissions);

} // namespace gritwheel
