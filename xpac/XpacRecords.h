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

struct ByteOrderChoice {
    bool BigEndian = false;
    // Both readings of the count give a table that fits: the records may still overrule it
    // (RecordEvidence).
    bool RecordsDecide = false;
};

// Chooses the byte order from a header decoded as little-endian: counts above 65535 mean
// big-endian, unless that reading reads nothing or a table that cannot fit while the other
// reads a table: that one is taken, and when it does not fit either, the archive ends inside
// it.
ByteOrderChoice ChooseByteOrder(const XpacHeader& storedHeader, std::uint64_t archiveSize);

// Whether a record's data range ends beyond the archive's end.
bool LiesOutside(const XpacEntry& entry, std::uint64_t archiveSize);

// Settles a choice whose records decide: the other reading is taken only when one of the
// chosen reading's records lies outside the archive while every one of its own lies inside.
// Fed the table's records in order, in blocks, until it wants no more.
class RecordEvidence {
public:
    RecordEvidence(const XpacHeader& storedHeader, bool chosenBigEndian, std::uint64_t archiveSize);

    // Records it may still want, from the next one on; 0 once it has decided.
    std::uint64_t RecordsWanted() const { return decided_ ? 0 : longerCount_ - fed_; }
    // Feeds the next `count` records of the table, as stored.
    void Feed(const unsigned char* records, std::size_t count);
    bool BigEndian() const { return bigEndian_; }

private:
    void Decide();

    std::uint64_t archiveSize_;
    bool chosenBigEndian_;
    std::uint32_t chosenCount_;
    std::uint32_t otherCount_;
    std::uint32_t longerCount_;
    std::uint64_t fed_ = 0;
    bool chosenOutside_ = false;
    bool otherOutside_ = false;
    bool decided_ = false;
    bool bigEndian_;
};

// Brings the third word and the count to host order for a big-endian archive.
XpacHeader InHostOrder(const XpacHeader& storedHeader, bool bigEndian);

// The number of entry records to read: the count taken as signed, none when not above zero.
std::uint32_t RecordsToRead(const XpacHeader& hostHeader);

// The reverse of the decoders, for making archives.
void EncodeHeader(const XpacHeader& hostHeader, bool bigEndian, unsigned char* bytes);
void EncodeEntry(const XpacEntry& entry, bool bigEndian, unsigned char* bytes);

} // namespace gritwheel
