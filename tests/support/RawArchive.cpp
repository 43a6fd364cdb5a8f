/*
 * Builds the bytes of an archive in memory: a zero-filled string of exactly header plus table size
 * is encoded in place, and the count-only overload forwards to the other.
 */
#include "RawArchive.h"

namespace gritwheel::testing {

std::string RawArchive(const XpacHeader& header, const std::vector<XpacEntry>& records,
                       bool bigEndian) {
    std::string bytes(kXpacHeaderSize + records.size() * kXpacEntrySize, '\0');
    auto* raw = reinterpret_cast<unsigned char*>(bytes.data());
    EncodeHeader(header, bigEndian, raw);
    for (std::size_t i = 0; i < records.size(); ++i) {
        // Record i starts i whole entry sizes behind the header, without gaps.
        EncodeEntry(records[i], bigEndian, raw + kXpacHeaderSize + i * kXpacEntrySize);
    }
    return bytes;
}

std::string RawArchive(std::uint32_t count, const std::vector<XpacEntry>& records, bool bigEndian) {
    XpacHeader header;
    header.EntryCount = count;
    return RawArchive(header, records, bigEndian);
}

} // namespace gritwheel::testing
