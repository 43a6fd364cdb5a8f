#include "RangeCopy.h"

#include "FileErrors.h"
#include "InputFile.h"
#include "NewFile.h"

#include <algorithm>
#include <cerrno>
#include <unistd.h>
#include <vector>

namespace gritwheel {

namespace {
constexpr std::size_t kBufferSize = 1 << 20;
constexpr std::size_t kKernelChunk = 1 << 30;

#ifdef __linux__
bool IsWriteSideError(int error) {
    return error == ENOSPC || error == EDQUOT || error == EFBIG;
}
#endif

// Copies in the kernel; returns the bytes left for the buffered copy when the kernel cannot.
std::uint64_t CopyInKernel(const InputFile& source, std::uint64_t offset, std::uint64_t size,
                           NewFile& target) {
#ifdef __linux__
    static bool kernelCopyWorks = true;
    if (!kernelCopyWorks) {
        return size;
    }
    off64_t position = static_cast<off64_t>(offset);
    while (size > 0) {
        const ssize_t copied = ::copy_file_range(
            source.Descriptor(), &position, target.Descriptor(), nullptr,
            static_cast<std::size_t>(std::min<std::uint64_t>(size, kKernelChunk)), 0);
        if (copied > 0) {
            size -= static_cast<std::uint64_t>(copied);
            continue;
        }
        if (copied == 0) {
            throw StreamReadError();
        }
        if (errno == EINTR) {
            continue;
        }
        if (IsWriteSideError(errno)) {
            throw StreamWriteError();
        }
        // A kernel without the call stays without it; other refusals (such as a copy across
        // file systems) hold for this pair of files only.
        if (errno == ENOSYS) {
            kernelCopyWorks = false;
        }
        return size;
    }
    return 0;
#else
    (void)source;
    (void)offset;
    (void)target;
    return size;
#endif
}
} // namespace

void CopyRange(const InputFile& source, std::uint64_t offset, std::uint64_t size, NewFile& target) {
    if (offset > source.Size() || size > source.Size() - offset) {
        throw StreamReadError();
    }
    const std::uint64_t left = CopyInKernel(source, offset, size, target);
    if (left == 0) {
        return;
    }
    thread_local std::vector<char> buffer(kBufferSize);
    std::uint64_t position = offset + (size - left);
    std::uint64_t remaining = left;
    while (remaining > 0) {
        const std::size_t want =
            static_cast<std::size_t>(std::min<std::uint64_t>(remaining, buffer.size()));
        const std::size_t got = source.ReadAt(position, buffer.data(), want);
        if (got == 0) {
            throw StreamReadError();
        }
        target.Write(buffer.data(), got);
        position += got;
        remaining -= got;
    }
}

} // namespace gritwheel
