/*
 * Builds sequential reading on ReadAt, advancing the position by the bytes actually read.
 */
#include "InputFile.h"

namespace gritwheel {

std::size_t InputFile::Read(void* buffer, std::size_t count) {
    const std::size_t got = ReadAt(position_, buffer, count);
    position_ += got;
    return got;
}

} // namespace gritwheel
