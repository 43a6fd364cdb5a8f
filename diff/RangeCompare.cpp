#include "RangeCompare.h"

#include "platform/FileErrors.h"
#include "platform/InputFile.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace gritwheel {

namespace {
constexpr std::size_t kBlock = std::size_t{1} << 20;

void ReadFully(const InputFile& file, std::uint64_t offset, char* buffer, std::size_t count) {
    if (file.ReadAt(offset, buffer, count) != count) {
        throw StreamReadError();
    }
}
} // namespace

bool SameBytes(const InputFile& oldFile, std::uint64_t oldOffset, const InputFile& newFile,
               std::uint64_t newOffset, std::uint64_t size) {
    // Kept between calls: a diff compares thousands of small ranges.
    thread_local std::vector<char> oldBlock(kBlock);
    thread_local std::vector<char> newBlock(kBlock);
    for (std::uint64_t done = 0; done < size;) {
        const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(kBlock, size - done));
        ReadFully(oldFile, oldOffset + done, oldBlock.data(), count);
        ReadFully(newFile, newOffset + done, newBlock.data(), count);
        if (std::memcmp(oldBlock.data(), newBlock.data(), count) != 0) {
            return false;
        }
        done += count;
    }
    return true;
}

} // namespace gritwheel
