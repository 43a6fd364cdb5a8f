#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gritwheel {

class ArchiveImage;
class InputFile;

// Why the reader took the byte order it did.
enum class ByteOrderReason {
    CountAtMostLimit, // the count read little-endian is at most 65535
    CountAboveLimit,  // the count read little-endian is above 65535
    OtherReadingFits, // the count's own reading reads nothing or no table that fits
    RecordsDecided,   // a record of the count's reading lies outside the file
};

// Quantities of the file that a header word may hold.
enum class LayoutQuantity { FileSize, TableSize, TableEnd, DataStart, Count };
std::string_view QuantityName(LayoutQuantity quantity);

struct HeaderWordMatch {
    int Word = 0; // 1 to 6, as the header's words are counted
    LayoutQuantity Quantity = LayoutQuantity::FileSize;
    bool BigEndian = false; // the word holds the quantity in this byte order
};

enum class FifthWordMeaning { NoEntries, Constant, Index, Crc32, Unknown };

struct FifthWordFacts {
    FifthWordMeaning Meaning = FifthWordMeaning::NoEntries;
    bool BigEndian = false;  // Index and Crc32: the order the values are stored in
    std::uint32_t Value = 0; // Constant: the word; Index: the first entry's index (0 or 1)
};

struct DataGap {
    std::uint64_t Start = 0;
    std::uint64_t Size = 0;
};

// Two entries by their 1-based positions in the table.
struct EntryPair {
    std::uint32_t First = 0;
    std::uint32_t Second = 0;
};

// What an archive's layout shows of itself, found out from the records and the data rather than
// assumed. The packer keeps everything it cannot explain and updates only what is proved here.
struct ArchiveFacts {
    bool BigEndian = false;
    ByteOrderReason OrderReason = ByteOrderReason::CountAtMostLimit;
    std::uint32_t EntryCount = 0;
    std::uint64_t FileSize = 0;
    std::uint64_t TableEnd = 0;
    // The smallest offset of an entry that holds data; none when no entry does.
    std::optional<std::uint64_t> DataStart;
    // The largest power of two, up to kLargestAlignment, that every such offset is a multiple of.
    std::uint64_t Alignment = 1;
    // Bytes behind the table that no entry covers.
    std::vector<DataGap> Gaps;
    // Entries with the same range; entries whose ranges overlap otherwise.
    std::vector<EntryPair> Shared;
    std::vector<EntryPair> Overlapping;
    // Each entry (by 0-based index) that is one of an overlapping pair: a bit an entry.
    std::vector<bool> OverlapsAnother;
    // Entries whose range ends beyond the file's end (1-based).
    std::vector<std::uint32_t> Outside;
    // Entries whose data starts inside the header or the table (1-based): their bytes are
    // other entries' records.
    std::vector<std::uint32_t> InsideTable;
    // Entries whose ZSize differs from their DataSize.
    std::uint32_t ZSizeDiffers = 0;
    FifthWordFacts FifthWords;
    std::vector<HeaderWordMatch> HeaderWords;

    std::optional<std::uint64_t> QuantityValue(LayoutQuantity quantity) const;
};

inline constexpr std::uint64_t kLargestAlignment = 65536;

// What the analysis lists: every gap, pair and entry outside the file for info, or for the
// packer only what it decides by, so that a layout of millions of gaps or pairs costs it nothing.
enum class FactLists { Every, ForPacking };

// Reads the records and as much data as the fifth words need (a CRC-32 check stops at the first
// entry that does not match). Raises StreamReadError when the file shrinks meanwhile.
ArchiveFacts AnalyseArchive(const ArchiveImage& archive, FactLists lists = FactLists::Every);

// Whether the range holds only zero bytes.
bool IsAllZeros(const InputFile& file, std::uint64_t start, std::uint64_t size);

// The facts as text: "little-endian (the count read little-endian is at most 65535)" and so on.
std::string ByteOrderText(const ArchiveFacts& facts);
std::string FifthWordText(const FifthWordFacts& fifth);
std::string HeaderWordText(const HeaderWordMatch& match);

} // namespace gritwheel
