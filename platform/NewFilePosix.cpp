#include "FileErrors.h"
#include "NewFile.h"
#include "PathParts.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace gritwheel {

namespace {
constexpr int kCreateFlags = O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC;
constexpr mode_t kCreateMode = 0666;

std::string TemporaryNameBeside(const std::string& path) {
    static std::atomic<unsigned> counter{0};
    return FolderPart(path) + ".xpac-" + std::to_string(::getpid()) + "-" +
           std::to_string(counter++) + ".tmp";
}
} // namespace

NewFile::NewFile(const std::string& path) : path_(path) {
    descriptor_ = ::open(path.c_str(), kCreateFlags, kCreateMode);
    if (descriptor_ >= 0) {
        return;
    }
    if (errno != EEXIST) {
        throw CannotCreateFile(path, errno);
    }
    struct stat status {};
    if (::lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
        throw CannotCreateFile(path, EISDIR);
    }
    do {
        temporaryPath_ = TemporaryNameBeside(path);
        descriptor_ = ::open(temporaryPath_.c_str(), kCreateFlags, kCreateMode);
    } while (descriptor_ < 0 && errno == EEXIST);
    if (descriptor_ < 0) {
        throw CannotCreateFile(path, errno);
    }
}

NewFile::~NewFile() {
    if (!committed_) {
        Discard();
    }
}

void NewFile::Write(const void* data, std::size_t count) {
    const char* bytes = static_cast<const char*>(data);
    while (count > 0) {
        const ssize_t written = ::write(descriptor_, bytes, count);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written < 0) {
            throw StreamWriteError(errno);
        }
        if (written == 0) {
            throw StreamWriteError(ENOSPC);
        }
        bytes += written;
        count -= static_cast<std::size_t>(written);
    }
}

void NewFile::Commit() {
    const int descriptor = descriptor_;
    descriptor_ = -1;
    if (::close(descriptor) != 0) {
        const int error = errno;
        Discard();
        throw StreamWriteError(error);
    }
    if (!temporaryPath_.empty() && ::rename(temporaryPath_.c_str(), path_.c_str()) != 0) {
        const int error = errno;
        Discard();
        throw CannotCreateFile(path_, error);
    }
    committed_ = true;
}

void NewFile::Discard() noexcept {
    if (descriptor_ >= 0) {
        ::close(descriptor_);
        descriptor_ = -1;
    }
    const std::string& written = temporaryPath_.empty() ? path_ : temporaryPath_;
    ::unlink(written.c_str());
    committed_ = true;
}

} // namespace gritwheel
