#include "FileErrors.h"
#include "InputFile.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace gritwheel {

namespace {
// Closes the descriptor unless the file is kept.
struct OpenDescriptor {
    int Descriptor;
    bool Kept = false;
    ~OpenDescriptor() {
        if (!Kept && Descriptor >= 0) {
            ::close(Descriptor);
        }
    }
};

// What an open descriptor holds: a regular file, or a stream where one may be read. The file
// was opened without waiting (O_NONBLOCK) unless it may be a stream; a regular file is read
// with waiting again.
struct OpenedKind {
    std::uint64_t Size = 0;
    bool Stream = false;
};
OpenedKind CheckOpened(const OpenDescriptor& opened, const std::string& path, bool mayBeStream) {
    struct stat status {};
    if (::fstat(opened.Descriptor, &status) != 0) {
        throw CannotOpenFile(path, LastErrnoError());
    }
    if (S_ISDIR(status.st_mode)) {
        throw CannotOpenFile(path, std::make_error_code(std::errc::is_a_directory));
    }
    if (!S_ISREG(status.st_mode)) {
        if (!mayBeStream) {
            throw CannotOpenFile(path, std::string("Not a regular file"));
        }
        return {0, true};
    }
    if (!mayBeStream) {
        const int flags = ::fcntl(opened.Descriptor, F_GETFL);
        if (flags < 0 || ::fcntl(opened.Descriptor, F_SETFL, flags & ~O_NONBLOCK) != 0) {
            throw CannotOpenFile(path, LastErrnoError());
        }
    }
    return {static_cast<std::uint64_t>(status.st_size), false};
}

// Whether `name` in `folder` is a link, looked at without following it.
bool IsLinkAt(int folder, const char* name) {
    struct stat status {};
    return ::fstatat(folder, name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(status.st_mode);
}
} // namespace

InputFile::InputFile(const std::string& path, Sharing, InputKind kind) : path_(path) {
    // Without O_NONBLOCK, opening a FIFO waits for a writer; a list is read as cat would.
    const bool mayBeStream = kind == InputKind::RegularFileOrStream;
    OpenDescriptor opened{
        ::open(path.c_str(), O_RDONLY | O_CLOEXEC | (mayBeStream ? 0 : O_NONBLOCK))};
    if (opened.Descriptor < 0) {
        throw CannotOpenFile(path, LastErrnoError());
    }
    const OpenedKind opensAs = CheckOpened(opened, path, mayBeStream);
    stream_ = opensAs.Stream;
    size_ = opensAs.Size;
    descriptor_ = opened.Descriptor;
    opened.Kept = true;
}

InputFile::InputFile(const PathBelowFolder& place) : path_(place.Folder + place.RelativePath) {
    OpenDescriptor folder{::open(place.Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (folder.Descriptor < 0) {
        throw CannotOpenFile(path_, LastErrnoError());
    }
    // Each folder on the way inside the one before, never through a link, as unpack makes them.
    const std::string& relative = place.RelativePath;
    std::size_t start = 0;
    for (std::size_t end = relative.find('/'); end != std::string::npos;
         start = end + 1, end = relative.find('/', start)) {
        const std::string part = relative.substr(start, end - start);
        if (part.empty() || part == ".") {
            continue;
        }
        OpenDescriptor inner{::openat(folder.Descriptor, part.c_str(),
                                      O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW)};
        if (inner.Descriptor < 0) {
            const std::error_code error = LastErrnoError();
            if (IsLinkAt(folder.Descriptor, part.c_str())) {
                throw CannotOpenFile(path_, std::string(kLinkNotFollowed));
            }
            throw CannotOpenFile(path_, error);
        }
        std::swap(folder.Descriptor, inner.Descriptor);
    }
    const std::string name = relative.substr(start);
    // Without waiting: a FIFO put in the file's place is refused, not waited on.
    OpenDescriptor opened{::openat(folder.Descriptor, name.c_str(),
                                   O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY)};
    if (opened.Descriptor < 0) {
        const std::error_code error = LastErrnoError();
        if (error == std::errc::too_many_symbolic_link_levels ||
            IsLinkAt(folder.Descriptor, name.c_str())) {
            throw CannotOpenFile(path_, std::string(kLinkNotFollowed));
        }
        throw CannotOpenFile(path_, error);
    }
    const OpenedKind opensAs = CheckOpened(opened, path_, false);
    size_ = opensAs.Size;
    descriptor_ = opened.Descriptor;
    opened.Kept = true;
}

std::uint64_t InputFile::SizeNow() const {
    struct stat status {};
    if (::fstat(descriptor_, &status) != 0) {
        throw StreamReadError(LastErrnoError());
    }
    return static_cast<std::uint64_t>(status.st_size);
}

FileVersion InputFile::Version() const {
    struct stat status {};
    if (::fstat(descriptor_, &status) != 0) {
        throw StreamReadError(LastErrnoError());
    }
    return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino),
            static_cast<std::uint64_t>(status.st_size),
            static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec};
}

InputFile::~InputFile() {
    if (descriptor_ >= 0) {
        ::close(descriptor_);
    }
}

std::size_t InputFile::ReadAt(std::uint64_t offset, void* buffer, std::size_t count) const {
    std::size_t done = 0;
    while (done < count) {
        // pread may return less than asked: if 60 of 100 bytes arrive, the next call asks for 40
        // at offset + 60.
        const ssize_t got = ::pread(descriptor_, static_cast<char*>(buffer) + done, count - done,
                                    static_cast<off_t>(offset + done));
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw StreamReadError(LastErrnoError());
        }
        if (got == 0) {
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    return done;
}

std::size_t InputFile::ReadNext(void* buffer, std::size_t count) {
    for (;;) {
        const ssize_t got = ::read(descriptor_, buffer, count);
        if (got >= 0) {
            return static_cast<std::size_t>(got);
        }
        if (errno != EINTR) {
            throw StreamReadError(LastErrnoError());
        }
    }
}

} // namespace gritwheel
