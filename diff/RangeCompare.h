#pragma once

#include <cstdint>
#include <memory>

namespace gritwheel {

class InputFile;

// Compares ranges of two files through a read-ahead window over each, so that a run of small
// ranges that follow each other costs one large read per window instead of two reads per range.
class RangeComparer {
public:
    RangeComparer(const InputFile& oldFile, const InputFile& newFile);
    ~RangeComparer();
    RangeComparer(const RangeComparer&) = delete;
    RangeComparer& operator=(const RangeComparer&) = delete;

    // Whether `size` bytes at `oldOffset` in the old file equal those at `newOffset` in the new
    // one; stops at the first block that differs. Raises StreamReadError when either file holds
    // fewer bytes.
    bool Same(std::uint64_t oldOffset, std::uint64_t newOffset, std::uint64_t size);

private:
    class Window;
    std::unique_ptr<Window> old_;
    std::unique_ptr<Window> new_;
};

} // namespace gritwheel
