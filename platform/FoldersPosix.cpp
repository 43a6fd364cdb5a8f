#include "Folders.h"

#include <cerrno>
#include <sys/stat.h>

namespace gritwheel {

bool IsFolder(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool MakeFolder(const std::string& path) {
    return ::mkdir(path.c_str(), 0777) == 0 || (errno == EEXIST && IsFolder(path));
}

int LastFolderError() {
    return errno;
}

} // namespace gritwheel
