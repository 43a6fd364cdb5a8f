#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace gritwheel {

class InputFile;
class NewFile;

// Told `done` of `total` bytes during a long copy, once per kBytesDoneStep copied.
using CopyProgress = std::function<void(std::uint64_t done, std::uint64_t total)>;
// Asked between pieces of a copy: true when the copy is no longer wanted.
using CopyStop = std::function<bool()>;
// Rare enough to cost nothing beside the copy; often enough for a window to stay live within
// 100 ms on a disk that writes 10 MB/s.
inline constexpr std::uint64_t kBytesDoneStep = std::uint64_t{1} << 20;

// A read-ahead buffer over one source. A run of small ranges that follow each other in the
// source costs one large read per window instead of one copy call per range; large ranges go
// through it a window at a time, so the buffer never grows.
class ReadWindow {
public:
    static constexpr std::size_t kSize = std::size_t{1} << 20;

    ReadWindow();
    ReadWindow(const ReadWindow&) = delete;
    ReadWindow& operator=(const ReadWindow&) = delete;

private:
    friend bool CopyRange(const InputFile& source, std::uint64_t offset, std::uint64_t size,
                          NewFile& target, ReadWindow& window, const CopyProgress& progress,
                          const CopyStop& stop);

    bool Holds(const InputFile& source, std::uint64_t offset, std::uint64_t size) const;
    void Fill(const InputFile& source, std::uint64_t offset, std::uint64_t size);

    struct AlignedDelete {
        void operator()(char* bytes) const;
    };
    // Page-aligned: copies in and out of the page cache run fastest when the buffer's start
    // lines up with a page of the file written.
    std::unique_ptr<char[], AlignedDelete> bytes_;
    const InputFile* source_ = nullptr;
    std::uint64_t start_ = 0;
    std::size_t filled_ = 0;
    std::uint64_t lastEnd_ = 0;
};

// Copies `size` bytes of `source` from absolute `offset` into `target` through the window, or
// in the kernel for a large page-aligned range where the file system may share the blocks. The
// source's read position is not touched. Raises StreamReadError when the source holds fewer
// bytes, StreamWriteError when writing fails. `progress`, when given, hears of every
// kBytesDoneStep bytes copied. `stop`, when given, is asked before each piece of at most
// kBytesDoneStep bytes; false when it ended the copy, the target then holding only a part.
bool CopyRange(const InputFile& source, std::uint64_t offset, std::uint64_t size, NewFile& target,
               ReadWindow& window, const CopyProgress& progress = {}, const CopyStop& stop = {});

} // namespace gritwheel
