#include "FileErrors.h"
#include "OutputFolder.h"
#include "PathParts.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace gritwheel {

namespace {
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
} // namespace

OutputFolder::OutputFolder(int descriptor, std::string path)
    : descriptor_(descriptor), path_(std::move(path)) {}

OutputFolder::OutputFolder(OutputFolder&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)), path_(std::move(other.path_)) {}

OutputFolder& OutputFolder::operator=(OutputFolder&& other) noexcept {
    if (this != &other) {
        if (descriptor_ >= 0) {
            ::close(descriptor_);
        }
        descriptor_ = std::exchange(other.descriptor_, -1);
        path_ = std::move(other.path_);
    }
    return *this;
}

OutputFolder::~OutputFolder() {
    if (descriptor_ >= 0) {
        ::close(descriptor_);
    }
}

OutputFolder OutputFolder::AtPath(const std::string& path, const std::string& forFile) {
    const int descriptor = ::open(path.c_str(), kFolderFlags);
    if (descriptor < 0) {
        throw CannotCreateFile(forFile, LastErrnoError());
    }
    return OutputFolder(descriptor, WithSeparator(path));
}

OutputFolder OutputFolder::Child(const std::string& name, const std::string& forFile,
                                 bool* made) const {
    // Making it first costs nothing when it exists (EEXIST) and saves a failed open when not.
    const bool madeHere = ::mkdirat(descriptor_, name.c_str(), 0777) == 0;
    if (!madeHere && errno != EEXIST) {
        throw CannotCreateFile(forFile, LastErrnoError());
    }
    if (made != nullptr) {
        *made = madeHere;
    }
    const int descriptor = ::openat(descriptor_, name.c_str(), kFolderFlags | O_NOFOLLOW);
    if (descriptor < 0) {
        std::error_code error = LastErrnoError();
        struct stat status {};
        // Linux says "not a directory" for a link; the link is what the user must see.
        if (error == std::errc::not_a_directory &&
            ::fstatat(descriptor_, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISLNK(status.st_mode)) {
            error = ErrnoError(ELOOP);
        }
        throw CannotCreateFile(forFile, error);
    }
    return OutputFolder(descriptor, path_ + name + kPathSeparator);
}

void OutputFolder::RemoveEmptyChild(const std::string& name) const noexcept {
    ::unlinkat(descriptor_, name.c_str(), AT_REMOVEDIR);
}

} // namespace gritwheel
