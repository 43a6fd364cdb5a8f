#pragma once

#include <cstddef>
#include <cstdint>

namespace gritwheel {

inline constexpr std::size_t kXpacHeaderSize = 24;
inline constexpr std::size_t kXpacEntrySize = 20;
// The largest count that the stored byte order is still taken as little-endian for.
inline constexpr std::uint32_t kLittleEndianCountLimit = 0xFFFF;

struct XpacHeader {
    std::uint32_t FirstWord = 0;
    std::uint32_t SecondWord = 0;
    std::uint32_t ThirdWord = 0;
    std::uint32_t EntryCount = 0;
    std::uint32_t FifthWord = 0;
    std::uint32_t SixthWord = 0;
};

struct XpacEntry {
    std::uint32_t NameHash = 0;
    std::uint32_t DataOffset = 0;
    std::uint32_t DataSize = 0;
    std::uint32_t ZSize = 0;
    std::uint32_t FifthWord = 0; // kept in its stored byte order
};

std::uint32_t SwapBytes32(std::uint32_t value);

// False exactly when the first and the second header word are both non-zero.
bool IsAcceptable(const XpacHeader& header);

// Decodes a header as stored, little-endian.
XpacHeader DecodeHeader(const unsigned char* bytes);
// Decodes an entry record; big-endian archives swap the first four fields, not the fifth.
XpacEntry DecodeEntry(const unsigned char* bytes, bool bigEndian);

// Chooses the byte order from a header decoded as little-endian: counts above 65535 mean
// big-endian, unless that order's entry table cannot fit in the archive and the other one's can.
bool IsBigEndian(const XpacHeader& storedHeader, std::uint64_t archiveSize);
// Brings the third word and the count to host order for a big-endian archive.
XpacHeader InHostOrder(const XpacHeader& storedHeader, bool bigEndian);

// The number of entry records to read: the count taken as signed, none when not above zero.
std::uint32_t RecordsToRead(const XpacHeader& hostHeader);

// The reverse of the decoders, for making archives.
void EncodeHeader(const XpacHeader& hostHeader, bool bigEndian, unsigned char* bytes);
void EncodeEntry(const XpacEntry& entry, bool bigEndian, unsigned char* bytes);

} // namespace gritwheel
