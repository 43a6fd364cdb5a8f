#include "XpacRecords.h"

#include <algorithm>

namespace gritwheel {

namespace {
std::uint32_t LoadLittleEndian(const unsigned char* bytes) {
    // Each byte is widened before its shift, since a byte of 0x80 or more shifted by 24 as a
    // signed int would not fit.
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

void StoreLittleEndian(std::uint32_t value, unsigned char* bytes) {
    for (int i = 0; i < 4; ++i) {
        bytes[i] = static_cast<unsigned char>(value >> (8 * i));
    }
}

std::uint32_t SwappedIfBigEndian(std::uint32_t value, bool bigEndian) {
    return bigEndian ? SwapBytes32(value) : value;
}

std::uint32_t PositiveCount(std::uint32_t count) {
    // A count with its top bit set is negative as signed: 0x80000100 gives 0.
    return static_cast<std::int32_t>(count) > 0 ? count : 0;
}

bool TableFits(std::uint32_t count, std::uint64_t archiveSize) {
    // The product is taken in 64 bits, as a large count times 20 would wrap in 32.
    return kXpacHeaderSize + std::uint64_t{PositiveCount(count)} * kXpacEntrySize <= archiveSize;
}
} // namespace

std::uint32_t SwapBytes32(std::uint32_t value) {
    return (value >> 24) | ((value >> 8) & 0x0000FF00u) | ((value << 8) & 0x00FF0000u) |
           (value << 24);
}

bool IsAcceptable(const XpacHeader& header) {
    // Zero reads the same in either byte order, so this holds before the order is known.
    return header.FirstWord == 0 || header.SecondWord == 0;
}

XpacHeader DecodeHeader(const unsigned char* bytes) {
    return {LoadLittleEndian(bytes),      LoadLittleEndian(bytes + 4),
            LoadLittleEndian(bytes + 8),  LoadLittleEndian(bytes + 12),
            LoadLittleEndian(bytes + 16), LoadLittleEndian(bytes + 20)};
}

XpacEntry DecodeEntry(const unsigned char* bytes, bool bigEndian) {
    return {SwappedIfBigEndian(LoadLittleEndian(bytes), bigEndian),
            SwappedIfBigEndian(LoadLittleEndian(bytes + 4), bigEndian),
            SwappedIfBigEndian(LoadLittleEndian(bytes + 8), bigEndian),
            SwappedIfBigEndian(LoadLittleEndian(bytes + 12), bigEndian),
            LoadLittleEndian(bytes + 16)};
}

ByteOrderChoice ChooseByteOrder(const XpacHeader& storedHeader, std::uint64_t archiveSize) {
    const std::uint32_t littleCount = storedHeader.EntryCount;
    const std::uint32_t bigCount = SwapBytes32(littleCount);
    // A count of 70000 (0x00011170) is above the limit, so big-endian is tried first; swapped it
    // is 0x70110100, whose table needs over 37 GB, and the little-endian reading wins below if its
    // own table fits.
    const bool countSaysBig = littleCount > kLittleEndianCountLimit;
    const std::uint32_t chosen = countSaysBig ? bigCount : littleCount;
    const std::uint32_t other = countSaysBig ? littleCount : bigCount;
    const bool chosenReads = PositiveCount(chosen) > 0;
    const bool otherReads = PositiveCount(other) > 0;
    const bool chosenFits = chosenReads && TableFits(chosen, archiveSize);
    const bool otherFits = otherReads && TableFits(other, archiveSize);
    // A little-endian archive of 65536 entries or more is read as it was written; and one cut
    // inside its table, whose swapped count reads nothing, ends as a cut table, not as an
    // archive without entries.
    if ((!chosenFits && otherFits) || (!chosenReads && otherReads)) {
        return {!countSaysBig, false};
    }
    // When neither table fits, the count's reading is kept and the records are not asked.
    return {countSaysBig, chosenFits && otherFits};
}

bool LiesOutside(const XpacEntry& entry, std::uint64_t archiveSize) {
    // Widened so that offset 0xFFFFFFFF plus size 2 does not wrap to 1; data ending exactly at the
    // archive's end is inside.
    return std::uint64_t{entry.DataOffset} + entry.DataSize > archiveSize;
}

RecordEvidence::RecordEvidence(const XpacHeader& storedHeader, bool chosenBigEndian,
                               std::uint64_t archiveSize)
    : archiveSize_(archiveSize), chosenBigEndian_(chosenBigEndian),
      chosenCount_(RecordsToRead(InHostOrder(storedHeader, chosenBigEndian))),
      otherCount_(RecordsToRead(InHostOrder(storedHeader, !chosenBigEndian))),
      longerCount_(std::max(chosenCount_, otherCount_)), bigEndian_(chosenBigEndian) {
    // A reading without records can settle the matter before anything is fed.
    Decide();
}

void RecordEvidence::Feed(const unsigned char* records, std::size_t count) {
    for (std::size_t i = 0; i < count && !decided_; ++i) {
        const unsigned char* record = records + i * kXpacEntrySize;
        // Once set, chosenOutside_ must stay set, or a later record lying inside would erase the
        // evidence.
        if (fed_ < chosenCount_ && !chosenOutside_) {
            chosenOutside_ = LiesOutside(DecodeEntry(record, chosenBigEndian_), archiveSize_);
        }
        // This one needs no such guard: Decide ends the feeding as soon as it is true.
        if (fed_ < otherCount_) {
            otherOutside_ = LiesOutside(DecodeEntry(record, !chosenBigEndian_), archiveSize_);
        }
        ++fed_;
        Decide();
    }
}

void RecordEvidence::Decide() {
    if (decided_) {
        return;
    }
    // The count's reading stands once it has no record outside, or the other one has one.
    if (otherOutside_ || (fed_ >= chosenCount_ && !chosenOutside_)) {
        decided_ = true;
        bigEndian_ = chosenBigEndian_;
    } else if (chosenOutside_ && fed_ >= otherCount_) {
        // No record of the other reading lay outside here, as the branch above would have taken
        // it. With 3 chosen records, one outside, and 256 of the other, this is reached at the
        // 256th.
        decided_ = true;
        bigEndian_ = !chosenBigEndian_;
    }
}

XpacHeader InHostOrder(const XpacHeader& storedHeader, bool bigEndian) {
    XpacHeader header = storedHeader;
    header.ThirdWord = SwappedIfBigEndian(header.ThirdWord, bigEndian);
    header.EntryCount = SwappedIfBigEndian(header.EntryCount, bigEndian);
    return header;
}

std::uint32_t RecordsToRead(const XpacHeader& hostHeader) {
    return PositiveCount(hostHeader.EntryCount);
}

void EncodeHeader(const XpacHeader& hostHeader, bool bigEndian, unsigned char* bytes) {
    StoreLittleEndian(hostHeader.FirstWord, bytes);
    StoreLittleEndian(hostHeader.SecondWord, bytes + 4);
    StoreLittleEndian(SwappedIfBigEndian(hostHeader.ThirdWord, bigEndian), bytes + 8);
    StoreLittleEndian(SwappedIfBigEndian(hostHeader.EntryCount, bigEndian), bytes + 12);
    StoreLittleEndian(hostHeader.FifthWord, bytes + 16);
    StoreLittleEndian(hostHeader.SixthWord, bytes + 20);
}

void EncodeEntry(const XpacEntry& entry, bool bigEndian, unsigned char* bytes) {
    StoreLittleEndian(SwappedIfBigEndian(entry.NameHash, bigEndian), bytes);
    StoreLittleEndian(SwappedIfBigEndian(entry.DataOffset, bigEndian), bytes + 4);
    StoreLittleEndian(SwappedIfBigEndian(entry.DataSize, bigEndian), bytes + 8);
    StoreLittleEndian(SwappedIfBigEndian(entry.ZSize, bigEndian), bytes + 12);
    StoreLittleEndian(entry.FifthWord, bytes + 16);
}

} // namespace gritwheel
