/*
 * Opens a file read-only, learns from the open descriptor whether it is a regular file or a
 * stream, and reads it, retrying calls that a signal interrupts. Checking the descriptor and not
 * the path ties the type and size to the very file that was opened. ReadAt uses pread, which
 * leaves the descriptor's own offset alone, while ReadNext moves along with it.
 */
#include "FileErrors.h"
#include "InputFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
} // namespace

InputFile::InputFile(const std::string& path, Sharing, InputKind kind) : path_(path) {
    // Without O_NONBLOCK, opening a FIFO waits for a writer; a list is read as cat would.
    const bool mayBeStream = kind == InputKind::RegularFileOrStream;
    // This guard closes the descriptor on each throw below, because the InputFile destructor does
    // not run when the constructor throws.
    OpenDescriptor opened{
        ::open(path.c_str(), O_RDONLY | O_CLOEXEC | (mayBeStream ? 0 : O_NONBLOCK))};
    if (opened.Descriptor < 0) {
        throw CannotOpenFile(path, LastErrnoError());
    }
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
        stream_ = true;
    } else if (!mayBeStream) {
        // O_NONBLOCK was needed just for the open; it is cleared here while the other status flags
        // are kept.
        const int flags = ::fcntl(opened.Descriptor, F_GETFL);
        if (flags < 0 || ::fcntl(opened.Descriptor, F_SETFL, flags & ~O_NONBLOCK) != 0) {
            throw CannotOpenFile(path, LastErrnoError());
        }
    }
    size_ = stream_ ? 0 : static_cast<std::uint64_t>(status.st_size);
    descriptor_ = opened.Descriptor;
    opened.Kept = true;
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
