#include "HoleWriter.h"

#include "platform/FileErrors.h"
#include "platform/InputFile.h"
#include "platform/NewFile.h"

#include <algorithm>
#include <cerrno>
#include <vector>
#ifndef _WIN32
#include <unistd.h>
#endif

namespace gritwheel {

namespace {
#ifndef _WIN32
// The next data at or after `offset` in the source, or its end when only a hole follows.
std::uint64_t NextData(const InputFile& source, std::uint64_t offset, std::uint64_t end) {
#ifdef SEEK_DATA
    const off_t found = ::lseek(source.Descriptor(), static_cast<off_t>(offset), SEEK_DATA);
    if (found >= 0) {
        return std::min(static_cast<std::uint64_t>(found), end);
    }
    if (errno == ENXIO) {
        return end;
    }
#endif
    return offset; // no hole to be found: all of it is data
}

std::uint64_t NextHole(const InputFile& source, std::uint64_t offset, std::uint64_t end) {
#ifdef SEEK_HOLE
    const off_t found = ::lseek(source.Descriptor(), static_cast<off_t>(offset), SEEK_HOLE);
    if (found >= 0) {
        return std::min(static_cast<std::uint64_t>(found), end);
    }
#endif
    return end;
}
#endif
} // namespace

void HoleWriter::Seat() {
    if (written_ != position_) {
#ifdef _WIN32
        static const std::vector<char> zeros(std::size_t{1} << 16, '\0');
        while (written_ < position_) {
            const std::size_t piece = static_cast<std::size_t>(
                std::min<std::uint64_t>(position_ - written_, zeros.size()));
            target_.Write(zeros.data(), piece);
            written_ += piece;
        }
#else
        // The bytes skipped become a hole.
        if (::lseek(target_.Descriptor(), static_cast<off_t>(position_), SEEK_SET) < 0) {
            throw StreamWriteError(LastErrnoError());
        }
        written_ = position_;
#endif
    }
}

void HoleWriter::Write(const void* bytes, std::size_t count) {
    Seat();
    target_.Write(bytes, count);
    position_ += count;
    written_ = position_;
}

void HoleWriter::Copy(const InputFile& source, std::uint64_t offset, std::uint64_t size,
                      ReadWindow& window, const CopyProgress& progress) {
    if (offset + size > source.Size()) {
        throw StreamReadError();
    }
    const std::uint64_t end = offset + size;
    std::uint64_t at = offset;
    while (at < end) {
#ifdef _WIN32
        const std::uint64_t data = at;
        const std::uint64_t hole = end;
#else
        const std::uint64_t data = NextData(source, at, end);
        const std::uint64_t hole =
            data >= end ? end : std::max(NextHole(source, data, end), data + 1);
#endif
        Zeros(data - at);
        if (data >= end) {
            break;
        }
        Seat();
        const CopyProgress step = [&progress, data, offset, size](std::uint64_t done,
                                                                  std::uint64_t) {
            progress(data - offset + done, size);
        };
        CopyRange(source, data, hole - data, target_, window, progress ? step : CopyProgress());
        position_ += hole - data;
        written_ = position_;
        at = hole;
    }
}

void HoleWriter::Finish() {
    if (written_ == position_) {
        return;
    }
#ifdef _WIN32
    Seat();
#else
    if (::ftruncate(target_.Descriptor(), static_cast<off_t>(position_)) != 0) {
        throw StreamWriteError(LastErrnoError());
    }
    written_ = position_;
#endif
}

} // namespace gritwheel
