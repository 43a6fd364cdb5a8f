#pragma once

namespace gritwheel::testing {

// Whether this build runs under AddressSanitizer. Its runtime reserves far more address space
// than any limit worth setting, reads /proc itself, and ends the process when operator new
// fails instead of throwing; tests that need any of these cannot run there.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif
#else
inline constexpr bool kAddressSanitizer = false;
#endif

} // namespace gritwheel::testing
