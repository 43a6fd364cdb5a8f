#include "FileErrors.h"
#include "FileLock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace gritwheel {

namespace {
const char* KindOf(mode_t mode) {
    if (S_ISFIFO(mode)) {
        return "a FIFO";
    }
    if (S_ISDIR(mode)) {
        return "a folder";
    }
    if (S_ISSOCK(mode)) {
        return "a socket";
    }
    return S_ISCHR(mode) || S_ISBLK(mode) ? "a device" : "not a file";
}

[[noreturn]] void RefuseKind(const std::string& path, mode_t mode) {
    throw CannotOpenFile(path, std::string("Not a regular file (") + KindOf(mode) +
                                   "); only a regular file is replaced by a new one");
}
} // namespace

FileLock::FileLock(const std::string& path, bool createMissing) {
    // Told before opening, which a folder or a socket would refuse with a reason of its own.
    struct stat before {};
    if (::stat(path.c_str(), &before) == 0 && !S_ISREG(before.st_mode)) {
        RefuseKind(path, before.st_mode);
    }
    for (;;) {
        // Without O_NONBLOCK, opening a FIFO would wait for a writer that never comes.
        descriptor_ = ::open(
            path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | (createMissing ? O_CREAT : 0), 0666);
        if (descriptor_ < 0) {
            throw CannotOpenFile(path, LastErrnoError());
        }
        struct stat opened {};
        if (::fstat(descriptor_, &opened) != 0 || !S_ISREG(opened.st_mode)) {
            ::close(descriptor_);
            descriptor_ = -1;
            RefuseKind(path, opened.st_mode);
        }
        int locked = 0;
        while ((locked = ::flock(descriptor_, LOCK_EX)) != 0 && errno == EINTR) {
        }
        const std::error_code lockError = locked != 0 ? LastErrnoError() : std::error_code();
        struct stat held {};
        struct stat now {};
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
