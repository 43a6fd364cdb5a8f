#pragma once

#include <cstdint>
#include <string>

namespace gritwheel {

class InputFile;

// The XXH3 64-bit digest of `size` bytes at `offset`. Raises StreamReadError when the file
// holds fewer bytes.
std::uint64_t ContentDigest(const InputFile& file, std::uint64_t offset, std::uint64_t size);

// Sixteen upper-case hexadecimal digits; and back, none for any other text.
std::string DigestText(std::uint64_t digest);
bool DigestFromText(const std::string& text, std::uint64_t& digest);

} // namespace gritwheel
