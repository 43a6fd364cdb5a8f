#pragma once

#include <string_view>

namespace gritwheel::listing {

// The members of one entry of a saved listing (`list --format json --digest`): what `list`
// writes and `diff` reads back.
inline constexpr std::string_view kName = "name";
// Beside a name that is not UTF-8: its bytes, two upper-case hexadecimal digits each.
inline constexpr std::string_view kNameBytes = "name_bytes";
// A number; eight hexadecimal digits in a string in listings of earlier releases.
inline constexpr std::string_view kOffset = "offset";
inline constexpr std::string_view kZSize = "zsize";
inline constexpr std::string_view kSize = "size";
// Eight upper-case hexadecimal digits.
inline constexpr std::string_view kHash = "hash";
// Sixteen upper-case hexadecimal digits of the XXH3 64-bit digest.
inline constexpr std::string_view kDigest = "digest";

} // namespace gritwheel::listing
