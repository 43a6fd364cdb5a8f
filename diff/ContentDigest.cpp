/*
 * Hashes a byte range of a file and converts digests to and from fixed-width hexadecimal text. The
 * range is streamed block by block through one hash state, so memory use does not grow with its
 * size. DigestFromText reads back what DigestText writes.
 */
#include "ContentDigest.h"

#include "platform/FileErrors.h"
#include "platform/InputFile.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <memory>
#include <vector>

// Built from the packaged header alone, so that every target, the Windows one included, has it.
#define XXH_INLINE_ALL
#include <xxhash.h>

namespace gritwheel {

namespace {
constexpr std::size_t kBlock = std::size_t{1} << 20;

struct StateFree {
    void operator()(XXH3_state_t* state) const { XXH3_freeState(state); }
};
} // namespace

std::uint64_t ContentDigest(const InputFile& file, std::uint64_t offset, std::uint64_t size) {
    const std::unique_ptr<XXH3_state_t, StateFree> state(XXH3_createState());
    if (!state) {
        throw std::bad_alloc();
    }
    XXH3_64bits_reset(state.get());
    // Kept per thread, so that digesting many entries allocates the block once; each read
    // overwrites what the last one left.
    thread_local std::vector<char> block(kBlock);
    for (std::uint64_t done = 0; done < size;) {
        const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(kBlock, size - done));
        if (file.ReadAt(offset + done, block.data(), count) != count) {
            throw StreamReadError();
        }
        XXH3_64bits_update(state.get(), block.data(), count);
        done += count;
    }
    return XXH3_64bits_digest(state.get());
}

std::string DigestText(std::uint64_t digest) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llX", static_cast<unsigned long long>(digest));
    return text;
}

bool DigestFromText(const std::string& text, std::uint64_t& digest) {
    if (text.size() != 16) {
        return false;
    }
    const char* end = text.data() + text.size();
    // Parsing ends at the first character that is no hexadecimal digit, so twelve digits and
    // "zzzz" still give a value without an error; `stop == end` turns that away.
    const auto [stop, error] = std::from_chars(text.data(), end, digest, 16);
    return error == std::errc() && stop == end;
}

} // namespace gritwheel
