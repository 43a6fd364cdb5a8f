#include "ItemKind.h"

#include <sys/stat.h>

namespace gritwheel {

ItemKind KindOfItem(const std::filesystem::path& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) {
        return ItemKind::Gone;
    }
    if (S_ISREG(status.st_mode)) {
        return ItemKind::RegularFile;
    }
    if (S_ISDIR(status.st_mode)) {
        return ItemKind::Folder;
    }
    if (S_ISLNK(status.st_mode)) {
        return ItemKind::Link;
    }
    if (S_ISFIFO(status.st_mode)) {
        return ItemKind::Fifo;
    }
    if (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode)) {
        return ItemKind::Device;
    }
    if (S_ISSOCK(status.st_mode)) {
        return ItemKind::Socket;
    }
    return ItemKind::Other;
}

} // namespace gritwheel
