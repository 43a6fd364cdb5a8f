#pragma once

#include <cstdint>
#include <string_view>

namespace gritwheel {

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
