#include "NameStore.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace gritwheel {

namespace {
constexpr std::size_t kBlockBytes = std::size_t{1} << 20;
constexpr std::size_t kLengthBytes = sizeof(std::uint32_t);
} // namespace

NameStore::Place NameStore::Add(std::string_view name) {
    if (name.size() > UINT32_MAX - kLengthBytes) {
        throw std::length_error("a name longer than 4 GiB");
    }
    const std::size_t needed = kLengthBytes + name.size();
    if (blocks_.empty() || blocks_.back().Size - blocks_.back().Used < needed) {
        // A name longer than a block gets a block of its own size.
        const std::size_t size = std::max(kBlockBytes, needed);
        blocks_.push_back({std::make_unique<char[]>(size), size, 0});
    }
    Block& block = blocks_.back();
    const auto length = static_cast<std::uint32_t>(name.size());
    std::memcpy(block.Bytes.get() + block.Used, &length, kLengthBytes);
    std::memcpy(block.Bytes.get() + block.Used + kLengthBytes, name.data(), name.size());
    const Place place = (static_cast<Place>(blocks_.size() - 1) << 32) | block.Used;
    block.Used += needed;
    return place;
}

std::string_view NameStore::At(Place place) const {
    const Block& block = blocks_[static_cast<std::size_t>(place >> 32)];
    const char* start = block.Bytes.get() + (place & UINT32_MAX);
    std::uint32_t length = 0;
    std::memcpy(&length, start, kLengthBytes);
    return {start + kLengthBytes, length};
}

} // namespace gritwheel
