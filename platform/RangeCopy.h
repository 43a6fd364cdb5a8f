#pragma once

#include <cstdint>

namespace gritwheel {

class InputFile;
class NewFile;

// Copies `size` bytes of `source` from absolute `offset` into `target`, in the kernel where it
// can and through a large buffer where it cannot. The source's read position is not touched.
// Raises StreamReadError when the source holds fewer bytes, StreamWriteError when writing fails.
void CopyRange(const InputFile& source, std::uint64_t offset, std::uint64_t size, NewFile& target);

} // namespace gritwheel
