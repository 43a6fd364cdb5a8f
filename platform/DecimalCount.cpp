#include "DecimalCount.h"

#include <charconv>

namespace gritwheel {

std::optional<std::uint64_t> DecimalCount(std::string_view text, std::uint64_t least,
                                          std::uint64_t most) {
    std::uint64_t count = 0;
    const char* const end = text.data() + text.size();
    // from_chars takes no sign, blank or base prefix for an unsigned type, and stops at what
    // is not a digit; a value past 64 bits is out of range.
    const auto [stop, error] = std::from_chars(text.data(), end, count);
    if (text.empty() || error != std::errc() || stop != end || count < least || count > most) {
        return std::nullopt;
    }
    return count;
}

} // namespace gritwheel
