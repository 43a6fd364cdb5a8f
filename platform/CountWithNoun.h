#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace gritwheel {

// The count in decimal and the noun that agrees with it: "1 file", "0 files", "2 entries".
std::string CountWithNoun(std::uint64_t count, std::string_view one, std::string_view many);

} // namespace gritwheel
