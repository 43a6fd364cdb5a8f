#pragma once

#include <cstddef>

namespace gritwheel::testing {

// The bytes the allocator has handed out and not yet taken back (glibc; under the address
// sanitizer its own allocator counts, since it takes over malloc).
std::size_t HeapInUse();

} // namespace gritwheel::testing
