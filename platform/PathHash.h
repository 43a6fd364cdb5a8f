#pragma once

#include <cstdint>

namespace gritwheel {

// The outside hash routine's result for a path text.
using PathHash = std::uint32_t;

} // namespace gritwheel
