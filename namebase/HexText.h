#pragma once

#include <cstdint>
#include <string>

namespace gritwheel {

// Eight upper-case hexadecimal digits with leading zeros, as hashes and offsets are shown.
std::string HexText8(std::uint32_t value);

} // namespace gritwheel
