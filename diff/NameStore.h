#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace gritwheel {

// Names kept one after the other in blocks of their own, so that a million of them cost their
// bytes and four more each, with no string object per name and no copy when the store grows.
class NameStore {
public:
    // Where a name is kept: its block and its place in it.
    using Place = std::uint64_t;

    Place Add(std::string_view name);
    std::string_view At(Place place) const;

private:
    struct Block {
        std::unique_ptr<char[]> Bytes;
        std::size_t Size = 0;
        std::size_t Used = 0;
    };
    std::vector<Block> blocks_;
};

} // namespace gritwheel
