#pragma once

#include "platform/RangeCopy.h"

#include <cstdint>

namespace gritwheel {

class InputFile;
class NewFile;

// Writes a new file from its start in order, leaving zero runs as holes where the system allows,
// so that a sparse archive packs into a sparse archive in the time its data takes.
class HoleWriter {
public:
    explicit HoleWriter(NewFile& target) : target_(target) {}

    std::uint64_t Position() const { return position_; }
    void Write(const void* bytes, std::size_t count);
    // `count` zero bytes.
    void Zeros(std::uint64_t count) { position_ += count; }
    // `size` bytes of `source` from `offset` through `window`, which reads no other source; its
    // holes stay holes. Raises StreamReadError when the source holds fewer bytes.
    void Copy(const InputFile& source, std::uint64_t offset, std::uint64_t size, ReadWindow& window,
              const CopyProgress& progress = {});
    // Gives the file its size when it ends in a hole.
    void Finish();

private:
    // Moves the file's end to the position, the skipped bytes zeros.
    void Seat();

    NewFile& target_;
    std::uint64_t position_ = 0;
    std::uint64_t written_ =
        0; // where the file's own end is: the zeros before position_ are not yet there
};

} // namespace gritwheel
