/*
 * Measures the heap and words its growth as text a child can report.
 */
#include "HeapInUse.h"

#include <malloc.h>

#if defined(__SANITIZE_ADDRESS__)
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace gritwheel::testing {

std::size_t HeapInUse() {
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = ::mallinfo2();
    // Large blocks that malloc maps separately are counted only in hblkhd.
    return info.uordblks + info.hblkhd;
#endif
}

std::string HeldAgainst(std::size_t before, std::size_t peak, std::size_t bound) {
    // Sizes are unsigned: a peak below `before` must not wrap.
    const std::size_t held = peak > before ? peak - before : 0;
    return held <= bound ? "within the bound" : std::to_string(held) + " bytes held";
}

} // namespace gritwheel::testing
