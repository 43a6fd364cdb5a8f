#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

// Byte-wise text rules for keys and comparisons, the same on every system and in every locale.
namespace gritwheel {

// A-Z to a-z (or back); every other byte stays as it is.
constexpr char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
constexpr char AsciiUpper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
// A-Z or a-z, and 0-9, whatever the locale holds to be letters and digits.
constexpr bool IsAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
constexpr bool IsAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}
inline std::string AsciiLowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), AsciiLower);
    return text;
}
inline std::string AsciiUppered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), AsciiUpper);
    return text;
}

// 64-bit FNV-1a, a byte at a time, so that a key and the keys it starts with hash in one pass.
inline constexpr std::uint64_t kFnvStart = 14695981039346656037u;
constexpr std::uint64_t FnvOn(std::uint64_t hash, char c) {
    return (hash ^ static_cast<unsigned char>(c)) * 1099511628211u;
}
constexpr std::uint64_t Fnv64(std::string_view text, std::uint64_t hash = kFnvStart) {
    for (const char c : text) {
        hash = FnvOn(hash, c);
    }
    return hash;
}

} // namespace gritwheel
