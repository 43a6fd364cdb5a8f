#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace gritwheel {

// The count a text of ASCII decimal digits gives, when it lies from `least` to `most`; nothing
// for any other text: empty, signed, with a blank, a digit too many or a letter after the digits.
std::optional<std::uint64_t> DecimalCount(std::string_view text, std::uint64_t least,
                                          std::uint64_t most);

} // namespace gritwheel
