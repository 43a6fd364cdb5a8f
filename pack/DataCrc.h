#pragma once

#include <cstddef>
#include <cstdint>

namespace gritwheel {

class InputFile;

// The CRC-32 (zlib's, as ZIP and PNG use it) of bytes that follow `crc`'s.
std::uint32_t ContinueCrc32(std::uint32_t crc, const void* bytes, std::size_t count);

// The CRC-32 of `size` bytes of `file` from `offset`; raises StreamReadError when the file holds
// fewer.
std::uint32_t RangeCrc32(const InputFile& file, std::uint64_t offset, std::uint64_t size);

} // namespace gritwheel
