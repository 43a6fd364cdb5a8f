#pragma once

#include <cstdint>
#include <string>

namespace gritwheel {

// The error box's rule: a period is added unless the message is empty or its last byte is
// 0x2E ('.') or below.
std::string WithClosingPeriod(const std::string& message);

// Eight upper-case hexadecimal digits with leading zeros, as hashes and offsets are shown.
std::string HexText8(std::uint32_t value);

} // namespace gritwheel
