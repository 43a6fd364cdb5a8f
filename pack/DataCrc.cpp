/*
 * Computes CRC-32 values with zlib, over memory or over a range of a file. RangeCrc32 reads the
 * range in blocks and passes each to ContinueCrc32, which carries the value on, so the block size
 * does not affect the result.
 */
#include "DataCrc.h"

#include "platform/FileErrors.h"
#include "platform/InputFile.h"

#include <algorithm>
#include <limits>
#include <vector>
#include <zlib.h>

namespace gritwheel {

std::uint32_t ContinueCrc32(std::uint32_t crc, const void* bytes, std::size_t count) {
    const auto* data = static_cast<const Bytef*>(bytes);
    // zlib takes its lengths as unsigned int.
    constexpr std::size_t kLargest = std::numeric_limits<uInt>::max();
    while (count > 0) {
        const std::size_t piece = std::min(count, kLargest);
        crc = static_cast<std::uint32_t>(::crc32(crc, data, static_cast<uInt>(piece)));
        data += piece;
        count -= piece;
    }
    return crc;
}

std::uint32_t RangeCrc32(const InputFile& file, std::uint64_t offset, std::uint64_t size) {
    constexpr std::size_t kBlock = std::size_t{1} << 20;
    std::vector<unsigned char> block(
        static_cast<std::size_t>(std::min<std::uint64_t>(size, kBlock)));
    // 0 is zlib's value for no bytes, so an empty range gives 0.
    std::uint32_t crc = 0;
    while (size > 0) {
        const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(size, kBlock));
        const std::size_t got = file.ReadAt(offset, block.data(), wanted);
        // A checksum of fewer bytes than asked for would look valid, so a short read raises an
        // error.
        if (got < wanted) {
            throw StreamReadError();
        }
        crc = ContinueCrc32(crc, block.data(), got);
        offset += got;
        size -= got;
    }
    return crc;
}

} // namespace gritwheel
