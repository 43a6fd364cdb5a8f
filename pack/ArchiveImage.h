#pragma once

#include "xpac/ArchiveReader.h"
#include "xpac/XpacRecords.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace gritwheel {

// An archive read whole except for its data: the header's six words as stored, the byte order
// the reader chose and every record. Raises CannotOpenFile, ArchiveTruncated, and PackRefusal
// for a header the reader rejects.
class ArchiveImage {
public:
    explicit ArchiveImage(const std::string& path);

    const InputFile& File() const { return file_; }
    const std::string& Path() const { return file_.Path(); }
    // Each word as its four bytes read little-endian.
    const std::array<std::uint32_t, 6>& StoredWords() const { return storedWords_; }
    bool BigEndian() const { return reader_.BigEndian(); }
    const std::vector<XpacEntry>& Entries() const { return entries_; }
    std::uint64_t Size() const { return file_.Size(); }
    // Where the table ends as stored: the header and the records the count reads.
    std::uint64_t TableEnd() const { return kXpacHeaderSize + entries_.size() * kXpacEntrySize; }

private:
    ArchiveReader reader_;
    const InputFile& file_;
    std::array<std::uint32_t, 6> storedWords_{};
    std::vector<XpacEntry> entries_;
};

} // namespace gritwheel
