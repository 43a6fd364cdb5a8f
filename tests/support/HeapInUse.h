#pragma once

#include <cstddef>
#include <string>

namespace gritwheel::testing {

// The bytes the allocator has handed out and not yet taken back (glibc; under the address
// sanitizer its own allocator counts, since it takes over malloc).
std::size_t HeapInUse();

// A child's report on the heap between `before` and its `peak`: "within the bound" when it grew
// by at most `bound` bytes, else by how much it grew.
std::string HeldAgainst(std::size_t before, std::size_t peak, std::size_t bound);

} // namespace gritwheel::testing
