#pragma once

#include <cstdint>

namespace gritwheel {

class InputFile;

// Whether `size` bytes at `oldOffset` in `oldFile` equal those at `newOffset` in `newFile`;
// reads both ranges block by block and stops at the first block that differs. Raises
// StreamReadError when either file holds fewer bytes.
bool SameBytes(const InputFile& oldFile, std::uint64_t oldOffset, const InputFile& newFile,
               std::uint64_t newOffset, std::uint64_t size);

} // namespace gritwheel
