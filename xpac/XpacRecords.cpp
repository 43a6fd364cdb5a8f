#include "XpacRecords.h"

namespace gritwheel {

namespace {
std::uint32_t LoadLittleEndian(const unsigned char* bytes) {
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

void StoreLittleEndian(std::uint32_t value, unsigned char* bytes) {
    for (int i = 0; i < 4; ++i) {
        bytes[i] = static_cast<unsigned char>(value >> (8 * i));
    }
}

std::uint32_t InOrder(std::uint32_t value, bool bigEndian) {
    return bigEndian ? SwapBytes32(value) : value;
}

std::uint32_t PositiveCount(std::uint32_t count) {
    return static_cast<std::int32_t>(count) > 0 ? count : 0;
}

bool TableFits(std::uint32_t count, std::uint64_t archiveSize) {
    return kXpacHeaderSize + std::uint64_t{PositiveCount(count)} * kXpacEntrySize <= archiveSize;
}
} // namespace

std::uint32_t SwapBytes32(std::uint32_t value) {
    return (value >> 24) | ((value >> 8) & 0x0000FF00u) | ((value << 8) & 0x00FF0000u) |
           (value << 24);
}

bool IsAcceptable(const XpacHeader& header) {
    return header.FirstWord == 0 || header.SecondWord == 0;
}

XpacHeader DecodeHeader(const unsigned char* bytes) {
    return {LoadLittleEndian(bytes),      LoadLittleEndian(bytes + 4),
            LoadLittleEndian(bytes + 8),  LoadLittleEndian(bytes + 12),
            LoadLittleEndian(bytes + 16), LoadLittleEndian(bytes + 20)};
}

XpacEntry DecodeEntry(const unsigned char* bytes, bool bigEndian) {
    return {InOrder(LoadLittleEndian(bytes), bigEndian),
            InOrder(LoadLittleEndian(bytes + 4), bigEndian),
            InOrder(LoadLittleEndian(bytes + 8), bigEndian),
            InOrder(LoadLittleEndian(bytes + 12), bigEndian), LoadLittleEndian(bytes + 16)};
}

bool IsBigEndian(const XpacHeader& storedHeader, std::uint64_t archiveSize) {
    const std::uint32_t littleCount = storedHeader.EntryCount;
    const std::uint32_t bigCount = SwapBytes32(littleCount);
    const bool countSaysBig = littleCount > kLittleEndianCountLimit;
    const std::uint32_t chosen = countSaysBig ? bigCount : littleCount;
    const std::uint32_t other = countSaysBig ? littleCount : bigCount;
    // A chosen count that reads nothing or does not fit gives way to one that reads a table
    // that fits: a little-endian archive of 65536 entries or more is read as it was written.
    const bool chosenReadsTable = PositiveCount(chosen) > 0 && TableFits(chosen, archiveSize);
    const bool otherReadsTable = PositiveCount(other) > 0 && TableFits(other, archiveSize);
    if (!chosenReadsTable && otherReadsTable) {
        return !countSaysBig;
    }
    return countSaysBig;
}

XpacHeader InHostOrder(const XpacHeader& storedHeader, bool bigEndian) {
    XpacHeader header = storedHeader;
    header.ThirdWord = InOrder(header.ThirdWord, bigEndian);
    header.EntryCount = InOrder(header.EntryCount, bigEndian);
    return header;
}

std::uint32_t RecordsToRead(const XpacHeader& hostHeader) {
    return PositiveCount(hostHeader.EntryCount);
}

void EncodeHeader(const XpacHeader& hostHeader, bool bigEndian, unsigned char* bytes) {
    StoreLittleEndian(hostHeader.FirstWord, bytes);
    StoreLittleEndian(hostHeader.SecondWord, bytes + 4);
    StoreLittleEndian(InOrder(hostHeader.ThirdWord, bigEndian), bytes + 8);
    StoreLittleEndian(InOrder(hostHeader.EntryCount, bigEndian), bytes + 12);
    StoreLittleEndian(hostHeader.FifthWord, bytes + 16);
    StoreLittleEndian(hostHeader.SixthWord, bytes + 20);
}

void EncodeEntry(const XpacEntry& entry, bool bigEndian, unsigned char* bytes) {
    StoreLittleEndian(InOrder(entry.NameHash, bigEndian), bytes);
    StoreLittleEndian(InOrder(entry.DataOffset, bigEndian), bytes + 4);
    StoreLittleEndian(InOrder(entry.DataSize, bigEndian), bytes + 8);
    StoreLittleEndian(InOrder(entry.ZSize, bigEndian), bytes + 12);
    StoreLittleEndian(entry.FifthWord, bytes + 16);
}

} // namespace gritwheel
