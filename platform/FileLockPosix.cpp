/*
 * Opens the file, waits for an exclusive flock and then checks that the path still names the
 * locked file, starting over when it does not.
 */
#include "FileErrors.h"
#include "FileLock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace gritwheel {

FileLock::FileLock(const std::string& path, bool createMissing) {
    for (;;) {
        descriptor_ =
            ::open(path.c_str(), O_RDONLY | O_CLOEXEC | (createMissing ? O_CREAT : 0), 0666);
        if (descriptor_ < 0) {
            throw CannotOpenFile(path, LastErrnoError());
        }
        int locked = 0;
        while ((locked = ::flock(descriptor_, LOCK_EX)) != 0 && errno == EINTR) {
        }
        // Taken before close, which may change errno.
        const std::error_code lockError = locked != 0 ? LastErrnoError() : std::error_code();
        struct stat held {};
        struct stat now {};
        // Device and inode together identify a file. If another run renamed a new file over the
        // path during the wait, they differ, and this lock would guard the old file.
        if (locked == 0 && ::fstat(descriptor_, &held) == 0 && ::stat(path.c_str(), &now) == 0 &&
            held.st_dev == now.st_dev && held.st_ino == now.st_ino) {
            return;
        }
        ::close(descriptor_);
        descriptor_ = -1;
        if (locked != 0) {
            throw CannotOpenFile(path, lockError);
        }
    }
}

FileLock::~FileLock() {
    if (descriptor_ >= 0) {
        ::close(descriptor_);
    }
}

} // namespace gritwheel
