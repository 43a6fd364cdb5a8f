#include "RangeCopy.h"

#include "FileErrors.h"
#include "InputFile.h"
#include "NewFile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <new>
#ifndef _WIN32
#include <unistd.h>
#endif

namespace gritwheel {

namespace {
constexpr std::size_t kPageSize = 4096;
constexpr std::size_t kKernelChunk = 1 << 30;

#ifdef __linux__
bool IsWriteSideError(int error) {
    return error == ENOSPC || error == EDQUOT || error == EFBIG;
}
#endif

// Calls the progress each time another step of the range has been copied.
class StepReport {
public:
    StepReport(const CopyProgress& progress, std::uint64_t total)
        : progress_(progress), total_(total) {}
    void Copied(std::uint64_t done) {
        if (progress_ && done - reported_ >= kBytesDoneStep) {
            reported_ = done;
            progress_(done, total_);
        }
    }

private:
    const CopyProgress& progress_;
    std::uint64_t total_;
    std::uint64_t reported_ = 0;
};

// Copies in the kernel; returns the bytes left for the window when the kernel cannot.
std::uint64_t CopyInKernel(const InputFile& source, std::uint64_t offset, std::uint64_t size,
                           NewFile& target, StepReport& report, bool inSteps,
                           const CopyStop& stop) {
#ifdef __linux__
    // Several writers copy at once.
    static std::atomic<bool> kernelCopyWorks{true};
    if (!kernelCopyWorks) {
        return size;
    }
    // A copy that reports or may be stopped goes a step at a time, between calls.
    const std::uint64_t chunk = inSteps ? kBytesDoneStep : kKernelChunk;
    off64_t position = static_cast<off64_t>(offset);
    while (size > 0) {
        if (stop && stop()) {
            return size;
        }
        const ssize_t copied =
            ::copy_file_range(source.Descriptor(), &position, target.Descriptor(), nullptr,
                              static_cast<std::size_t>(std::min<std::uint64_t>(size, chunk)), 0);
        if (copied > 0) {
            size -= static_cast<std::uint64_t>(copied);
            report.Copied(static_cast<std::uint64_t>(position) - offset);
            continue;
        }
        if (copied == 0) {
            throw StreamReadError();
        }
        if (errno == EINTR) {
            continue;
        }
        if (IsWriteSideError(errno)) {
            throw StreamWriteError(LastErrnoError());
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
    (void)report;
    (void)inSteps;
    (void)stop;
    return size;
#endif
}

// Only a block-aligned range can be shared by a copy-on-write file system; any other range is
// copied faster through the window than by the kernel's page-by-page splice.
bool WorthAKernelCopy(std::uint64_t offset, std::uint64_t size) {
    return offset % kPageSize == 0 && size >= ReadWindow::kSize;
}
} // namespace

void ReadWindow::AlignedDelete::operator()(char* bytes) const {
    ::operator delete[](bytes, std::align_val_t{kPageSize});
}

ReadWindow::ReadWindow()
    : bytes_(static_cast<char*>(::operator new[](kSize, std::align_val_t{kPageSize}))) {}

bool ReadWindow::Holds(const InputFile& source, std::uint64_t offset, std::uint64_t size) const {
    return source_ == &source && offset >= start_ && offset - start_ <= filled_ &&
           size <= filled_ - (offset - start_);
}

void ReadWindow::Fill(const InputFile& source, std::uint64_t offset, std::uint64_t size) {
    // Reading ahead pays only when the ranges follow each other; a jump reads what it needs.
    const bool following = source_ == &source && offset >= lastEnd_ && offset - lastEnd_ < kSize;
    const std::uint64_t wanted = following ? kSize : std::min<std::uint64_t>(size, kSize);
    const std::size_t count =
        static_cast<std::size_t>(std::min<std::uint64_t>(wanted, source.Size() - offset));
    source_ = nullptr;
    try {
        filled_ = source.ReadAt(offset, bytes_.get(), count);
    } catch (const StreamReadError&) {
        // The failure may lie in the bytes read ahead; the range's own bytes decide.
        const std::size_t needed = static_cast<std::size_t>(std::min<std::uint64_t>(size, kSize));
        if (needed == count) {
            throw;
        }
        filled_ = source.ReadAt(offset, bytes_.get(), needed);
    }
    if (filled_ == 0) {
        throw StreamReadError();
    }
    source_ = &source;
    start_ = offset;
}

bool CopyRange(const InputFile& source, std::uint64_t offset, std::uint64_t size, NewFile& target,
               ReadWindow& window, const CopyProgress& progress, const CopyStop& stop) {
    if (offset > source.Size() || size > source.Size() - offset) {
        throw StreamReadError();
    }
    StepReport report(progress, size);
    std::uint64_t position = offset;
    std::uint64_t remaining = size;
    if (WorthAKernelCopy(offset, size)) {
        remaining = CopyInKernel(source, offset, size, target, report, progress || stop, stop);
        position = offset + (size - remaining);
    }
    const auto stopped = [&] { return remaining > 0 && stop && stop(); };
    if (stopped()) {
        return false;
    }
    // A range the window does not hold whole is read from its own start, so that every read
    // lines the buffer up with a window-sized step of the output file.
    if (remaining > 0 && !window.Holds(source, position, remaining)) {
        window.Fill(source, position, remaining);
    }
    while (remaining > 0) {
        if (stopped()) {
            return false;
        }
        if (!window.Holds(source, position, 1)) {
            window.Fill(source, position, remaining);
        }
        const std::size_t inWindow =
            window.filled_ - static_cast<std::size_t>(position - window.start_);
        const std::size_t count =
            static_cast<std::size_t>(std::min<std::uint64_t>(remaining, inWindow));
        target.Write(window.bytes_.get() + (position - window.start_), count);
        position += count;
        remaining -= count;
        report.Copied(position - offset);
    }
    window.lastEnd_ = offset + size;
    return true;
}

} // namespace gritwheel
