#pragma once

#include "pack/PackRun.h"
#include "support/CoreFixture.h"
#include "xpac/XpacRecords.h"

#include <cstdint>
#include <string>
#include <vector>

namespace gritwheel::testing {

// An entry of a test archive: its record, and the bytes put at its offset (none for a range that
// points at other entries' bytes or outside the file).
struct PlacedEntry {
    XpacEntry Record;
    std::string Data;
};

// An archive laid out byte by byte as a test wants it: header words, records in either order,
// data at the records' offsets, and the bytes no entry covers filled with `Filler`.
struct ArchiveLayout {
    XpacHeader Header; // in host order; the count is set from the entries unless CountGiven
    bool CountGiven = false;
    bool BigEndian = false;
    std::vector<PlacedEntry> Entries;
    std::uint64_t Size = 0; // 0: the end of the last data
    char Filler = '\0';
};

// The pieces of the file: the header and table at 0, each entry's data at its offset.
std::vector<std::pair<std::uint64_t, std::string>> PiecesOf(const ArchiveLayout& layout);
std::uint64_t SizeOf(const ArchiveLayout& layout);
// Writes it, sparse when it has no filler.
void WriteLayout(const std::string& path, const ArchiveLayout& layout);

// Whole files compared block by block; large sparse files cost their data only in memory.
::testing::AssertionResult SameFileBytes(const std::string& a, const std::string& b);

// Hears nothing of interest.
class QuietProgress : public PackProgress {
public:
    void Compared(std::uint32_t, std::uint32_t) override {}
    void Written(std::uint64_t, std::uint64_t) override {}
};

// Unpacks `archive` below `folder`, typed unknowns with the extension ".dds" when asked; returns
// the tree's folder.
std::string UnpackBelow(const std::string& archive, const std::string& folder, const NameBase& base,
                        bool typedUnknowns = false);

PackSummary Pack(const std::string& original, const std::string& tree, const std::string& newPath,
                 const NameBase& base, bool add = false, bool compact = false);

} // namespace gritwheel::testing
