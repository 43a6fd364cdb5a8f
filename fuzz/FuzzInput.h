#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace gritwheel::fuzzing {

// An unpack input is an archive followed by a name list and two bytes, little-endian, that
// give the list's length (cut to what is there). xpacgen's seeds are made the same way.
struct UnpackInput {
    std::string_view Archive;
    std::string_view NameList;
};

inline UnpackInput SplitUnpackInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (size < 2) {
        return {bytes, {}};
    }
    const std::size_t body = size - 2;
    std::size_t listLength = data[body] | static_cast<std::size_t>(data[body + 1]) << 8;
    if (listLength > body) {
        listLength = body;
    }
    return {bytes.substr(0, body - listLength), bytes.substr(body - listLength, listLength)};
}

} // namespace gritwheel::fuzzing
