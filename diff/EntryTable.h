#pragma once

#include "BlockVector.h"
#include "NameStore.h"
#include "xpac/XpacRecords.h"

#include <cstdint>
#include <string_view>

namespace gritwheel {

// One side of a diff as compact as its records: entry i (1-based, in table order) is
// Records[i - 1]; a saved listing also gives each entry's content digest and listed name.
struct EntryTable {
    std::vector<XpacEntry> Records;
    bool FromListing = false;
    std::vector<std::uint64_t> Digests;  // a saved listing's, by entry
    std::vector<NameStore::Place> Names; // a saved listing's, by entry
    NameStore NameBytes;

    std::uint32_t Count() const { return static_cast<std::uint32_t>(Records.size()); }
    const XpacEntry& Entry(std::uint32_t index) const { return Records[index - 1]; }
    std::string_view ListedName(std::uint32_t index) const {
        return NameBytes.At(Names[index - 1]);
    }
};

} // namespace gritwheel
