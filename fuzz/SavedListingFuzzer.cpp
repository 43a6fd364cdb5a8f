// Arbitrary bytes as a saved listing: either refused with SavedListingError or read into entries
// that each have a digest and their place in the listing.
#include "diff/SavedListing.h"

#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void Finding(const char* what) {
    std::fprintf(stderr, "finding: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<gritwheel::ListedEntry> entries;
    try {
        entries = gritwheel::SavedListingFromText(text, "listing");
    } catch (const gritwheel::SavedListingError&) {
        return 0;
    }
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (!entries[i].Digest) {
            Finding("an entry without its digest");
        }
        if (entries[i].Index != i + 1) {
            Finding("an entry out of its place");
        }
    }
    return 0;
}
