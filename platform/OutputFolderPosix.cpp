/*
 * Makes, opens, identifies and removes folders through open descriptors, looking each child up
 * relative to its parent's descriptor instead of by its full path. AtPath opens the starting
 * folder; Child makes a folder where needed and leaves the opening to ExistingChild, which accepts
 * no link. An OutputFolder owns its descriptor and closes it when destroyed, while its path text
 * serves for child paths and error messages. Identity must be taken while the folder is known to
 * be the right one, because RemoveEmptyChild compares against it later.
 */
#include "FileErrors.h"
#include "OutputFolder.h"
#include "PathParts.h"

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#ifdef __linux__
#include <sys/sysmacros.h>
#endif
#include <unistd.h>
#include <utility>

namespace gritwheel {

namespace {
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

// The folder `name` inside `folder` (or, with AT_EMPTY_PATH, `folder` itself); nothing when it
// is no folder or cannot be looked at.
std::optional<FolderIdentity> IdentityAt(int folder, const char* name, int flags) {
#ifdef __linux__
    struct statx status {};
    if (::statx(folder, name, flags, STATX_TYPE | STATX_INO | STATX_BTIME, &status) != 0 ||
        !S_ISDIR(status.stx_mode)) {
        return std::nullopt;
    }
    FolderIdentity identity{::makedev(status.stx_dev_major, status.stx_dev_minor), status.stx_ino,
                            0, 0};
    // Not every file system records a birth time, and the mask tells whether this one did;
    // otherwise both Born fields stay 0. Where it is known, a new folder that was given a freed
    // inode number still differs from the old one.
    if ((status.stx_mask & STATX_BTIME) != 0) {
        identity.BornSeconds = status.stx_btime.tv_sec;
        identity.BornNanoseconds = status.stx_btime.tv_nsec;
    }
    return identity;
#else
    struct stat status {};
    if (::fstatat(folder, name, &status, flags) != 0 || !S_ISDIR(status.st_mode)) {
        return std::nullopt;
    }
    return FolderIdentity{static_cast<std::uint64_t>(status.st_dev),
                          static_cast<std::uint64_t>(status.st_ino), 0, 0};
#endif
}
} // namespace

OutputFolder::OutputFolder(int descriptor, std::string path)
    : descriptor_(descriptor), path_(std::move(path)) {}

// The source is left with -1, which its destructor skips, so the descriptor is closed only once.
OutputFolder::OutputFolder(OutputFolder&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)), path_(std::move(other.path_)) {}

OutputFolder& OutputFolder::operator=(OutputFolder&& other) noexcept {
    // Assigning a folder to itself would otherwise close the descriptor it goes on using.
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
    // EEXIST also comes back when a file or a link has the name; ExistingChild then refuses to
    // open it.
    if (!madeHere && errno != EEXIST) {
        throw CannotCreateFile(forFile, LastErrnoError());
    }
    if (made != nullptr) {
        *made = madeHere;
    }
    return ExistingChild(name, forFile);
}

OutputFolder OutputFolder::ExistingChild(const std::string& name,
                                         const std::string& forFile) const {
    const int descriptor = ::openat(descriptor_, name.c_str(), kFolderFlags | O_NOFOLLOW);
    if (descriptor < 0) {
        // The error is saved first, because the fstatat below may overwrite errno.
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
    // The closing separator lets the next level append its name directly: "out/" and "a" give
    // "out/a/".
    return OutputFolder(descriptor, path_ + name + kPathSeparator);
}

FolderIdentity OutputFolder::Identity() const {
    const std::optional<FolderIdentity> identity = IdentityAt(descriptor_, "", AT_EMPTY_PATH);
    if (!identity) {
        throw CannotCreateFile(path_, LastErrnoError());
    }
    return *identity;
}

bool OutputFolder::Removed() const noexcept {
    struct stat status {};
    // An open descriptor outlives the folder's name, so a link count of 0 tells that it was
    // removed; a failed fstat answers false.
    return ::fstat(descriptor_, &status) == 0 && status.st_nlink == 0;
}

// A child that is missing, is a link or cannot be looked at yields no identity, which never equals
// the given one, so nothing is removed. A folder that still has entries stays as well, because
// AT_REMOVEDIR fails on it, and that failure is not reported.
void OutputFolder::RemoveEmptyChild(const std::string& name,
                                    const FolderIdentity& identity) const noexcept {
    // Another run may have taken the name since and made a folder of its own there.
    if (IdentityAt(descriptor_, name.c_str(), AT_SYMLINK_NOFOLLOW) != identity) {
        return;
    }
    ::unlinkat(descriptor_, name.c_str(), AT_REMOVEDIR);
}

} // namespace gritwheel
