/*
 * Tests and creates folders with stat and mkdir, leaving the reason for a failure in errno.
 * LastFolderError must therefore be called straight after the failed MakeFolder.
 */
#include "FileErrors.h"
#include "Folders.h"

#include <cerrno>
#include <sys/stat.h>

namespace gritwheel {

bool IsFolder(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

void RequireFolder(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        throw CannotOpenFolder(path, LastErrnoError());
    }
    if (!S_ISDIR(status.st_mode)) {
        throw CannotOpenFolder(path, std::make_error_code(std::errc::not_a_directory));
    }
}

bool MakeFolder(const std::string& path) {
    // EEXIST is also given when a file has the name, so IsFolder must confirm.
    return ::mkdir(path.c_str(), 0777) == 0 || (errno == EEXIST && IsFolder(path));
}

std::error_code LastFolderError() {
    return LastErrnoError();
}

} // namespace gritwheel
