#pragma once

#include "platform/PathHash.h"

#include <cstdint>
#include <optional>
#include <string>

namespace gritwheel {

// One entry as a listing shows it: what a diff matches and compares.
struct ListedEntry {
    std::uint32_t Index = 0; // 1-based, in table order
    PathHash Hash = 0;
    std::string Name; // as resolved, with its "/" separators
    bool Known = false;
    std::uint32_t Offset = 0;
    std::uint32_t Size = 0;
    std::uint32_t ZSize = 0;
    // The content digest, where a saved listing gives one.
    std::optional<std::uint64_t> Digest;
};

} // namespace gritwheel
