// Arbitrary bytes as a saved listing: either refused with SavedListingError or read into entries
// that each have a digest and a name.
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
    gritwheel::EntryTable entries;
    try {
        entries = gritwheel::SavedListingFromText(text, "listing");
    } catch (const gritwheel::SavedListingError&) {
        return 0;
    }
    if (!entries.FromListing || entries.Digests.size() != entries.Records.size() ||
        entries.Names.size() != entries.Records.size()) {
        Finding("an entry without its digest or name");
    }
    for (std::uint32_t index = 1; index <= entries.Count(); ++index) {
        if (entries.ListedName(index).size() > size) {
            Finding("a name longer than the listing");
        }
    }
    return 0;
}
