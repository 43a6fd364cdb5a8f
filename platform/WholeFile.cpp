#include "WholeFile.h"

#include "InputFile.h"

#include <new>

namespace gritwheel {

namespace {
constexpr std::size_t kStreamBlock = 1 << 16;

std::string ReadStreamToEnd(InputFile& file) {
    std::string bytes;
    for (;;) {
        const std::size_t start = bytes.size();
        bytes.resize(start + kStreamBlock);
        const std::size_t got = file.ReadNext(bytes.data() + start, kStreamBlock);
        bytes.resize(start + got);
        if (got == 0) {
            break;
        }
    }
    // A stream's buffer grew by doubling; the caller keeps only what it holds.
    bytes.shrink_to_fit();
    return bytes;
}
} // namespace

std::string ReadWholeFile(const std::string& path) {
    InputFile file(path, Sharing::Readers, InputKind::RegularFileOrStream);
    if (file.IsStream()) {
        return ReadStreamToEnd(file);
    }
    return ReadWholeRegularFile(file);
}

std::string ReadWholeRegularFile(const InputFile& file) {
    // One allocation of the size the system reports: a file larger than memory fails here at
    // once instead of after reading for hours. On a 32-bit build the size is checked before it
    // is narrowed, so that a file past 4 GiB fails too instead of being read in part.
    if (file.Size() > std::string().max_size()) {
        throw std::bad_alloc();
    }
    std::string bytes(static_cast<std::size_t>(file.Size()), '\0');
    // The caller gets whatever the read returned.
    bytes.resize(file.ReadAt(0, bytes.data(), bytes.size()));
    return bytes;
}

} // namespace gritwheel
