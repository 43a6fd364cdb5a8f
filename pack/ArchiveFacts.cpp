#include "ArchiveFacts.h"

#include "ArchiveImage.h"
#include "DataCrc.h"
#include "platform/FileErrors.h"
#include "xpac/XpacRecords.h"

#include <algorithm>
#include <bit>
#include <numeric>
#include <tuple>

namespace gritwheel {

namespace {
// Makes the choice again from the count alone and compares three answers: what the count's size
// suggests, what ChooseByteOrder says and what the reader settled on. The first two that differ
// name the reason. The count is taken as read little-endian, so 3 stored big-endian appears as
// 50331648 and is above the limit.
ByteOrderReason ReasonFor(const ArchiveImage& archive) {
    XpacHeader stored;
    stored.EntryCount = archive.StoredWords()[3];
    const bool countSaysBig = stored.EntryCount > kLittleEndianCountLimit;
    const ByteOrderChoice choice = ChooseByteOrder(stored, archive.Size());
    if (choice.BigEndian != countSaysBig) {
        return ByteOrderReason::OtherReadingFits;
    }
    if (archive.BigEndian() != choice.BigEndian) {
        return ByteOrderReason::RecordsDecided;
    }
    return countSaysBig ? ByteOrderReason::CountAboveLimit : ByteOrderReason::CountAtMostLimit;
}

// The entries that hold data, by their ranges' starts, then their sizes, then table order:
// sorted in place, without the buffer of a stable sort.
std::vector<std::uint32_t> ByRange(const std::vector<XpacEntry>& entries) {
    std::vector<std::uint32_t> order;
    order.reserve(entries.size()); // not twice the room by doubling
    for (std::uint32_t i = 0; i < entries.size(); ++i) {
        if (entries[i].DataSize != 0) {
            order.push_back(i);
        }
    }
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        return std::tuple(entries[a].DataOffset, entries[a].DataSize, a) <
               std::tuple(entries[b].DataOffset, entries[b].DataSize, b);
    });
    return order;
}

// Widened before the addition, so that two 32-bit values cannot wrap.
std::uint64_t EndOf(const XpacEntry& entry) {
    return std::uint64_t{entry.DataOffset} + entry.DataSize;
}

void FindRanges(const std::vector<XpacEntry>& entries, FactLists lists, ArchiveFacts& facts) {
    const bool every = lists == FactLists::Every;
    facts.OverlapsAnother.assign(entries.size(), false);
    const std::vector<std::uint32_t> order = ByRange(entries);
    std::uint64_t covered = facts.TableEnd;
    std::optional<std::uint32_t> reaching; // the entry whose range reaches furthest so far
    std::uint64_t orAll = 0;
    for (const std::uint32_t i : order) {
        const XpacEntry& entry = entries[i];
        orAll |= entry.DataOffset;
        const std::uint64_t start = std::min<std::uint64_t>(entry.DataOffset, facts.FileSize);
        const std::uint64_t end = std::min(EndOf(entry), facts.FileSize);
        if (start > covered && every) {
            facts.Gaps.push_back({covered, start - covered});
        }
        covered = std::max(covered, end);
        if (reaching) {
            const XpacEntry& before = entries[*reaching];
            if (before.DataOffset == entry.DataOffset && before.DataSize == entry.DataSize) {
                if (every) {
                    facts.Shared.push_back({*reaching + 1, i + 1});
                }
            } else if (entry.DataOffset < EndOf(before)) {
                facts.OverlapsAnother[*reaching] = true;
                facts.OverlapsAnother[i] = true;
                if (every) {
                    facts.Overlapping.push_back({*reaching + 1, i + 1});
                }
            }
        }
        if (!reaching || EndOf(entry) > EndOf(entries[*reaching])) {
            reaching = i;
        }
    }
    if (facts.FileSize > covered && every) {
        facts.Gaps.push_back({covered, facts.FileSize - covered});
    }
    if (!order.empty()) {
        facts.DataStart = entries[order.front()].DataOffset;
        facts.Alignment = orAll == 0
                              ? kLargestAlignment
                              : std::min<std::uint64_t>(std::uint64_t{1} << std::countr_zero(orAll),
                                                        kLargestAlignment);
    }
}

// Whether every entry's word is `wanted(i)` read in one of the two byte orders; which one.
template <typename Wanted>
std::optional<bool> EveryWordIs(const std::vector<XpacEntry>& entries, Wanted wanted) {
    bool little = true;
    bool big = true;
    // Stops as soon as neither order fits, which spares reading the data of the remaining entries.
    for (std::uint32_t i = 0; i < entries.size() && (little || big); ++i) {
        // Asked once per entry and tested in both orders, as the answer may cost a read of the
        // entry's data. No value rules out both.
        const std::optional<std::uint32_t> value = wanted(i);
        little = little && value && entries[i].FifthWord == *value;
        big = big && value && SwapBytes32(entries[i].FifthWord) == *value;
    }
    // Words that fit both ways count as little-endian.
    if (little) {
        return false;
    }
    if (big) {
        return true;
    }
    return std::nullopt;
}

// Tries the meanings in turn, the CRC-32 first, then the index, then a constant, and reports the
// first that holds for every entry.
FifthWordFacts FindFifthWords(const ArchiveImage& archive) {
    const std::vector<XpacEntry>& entries = archive.Entries();
    if (entries.empty()) {
        return {FifthWordMeaning::NoEntries, false, 0};
    }
    const bool anyData = std::any_of(entries.begin(), entries.end(),
                                     [](const XpacEntry& entry) { return entry.DataSize != 0; });
    const std::uint64_t size = archive.Size();
    // The CRC-32 of no bytes is 0, so without this test an archive of empty entries with zero
    // words would seem to hold checksums.
    if (anyData) {
        const auto crc = EveryWordIs(entries, [&](std::uint32_t i) -> std::optional<std::uint32_t> {
            const XpacEntry& entry = entries[i];
            if (LiesOutside(entry, size)) {
                return std::nullopt;
            }
            return RangeCrc32(archive.File(), entry.DataOffset, entry.DataSize);
        });
        if (crc) {
            return {FifthWordMeaning::Crc32, *crc, 0};
        }
    }
    // A single word is trivially constant and could be an index by chance, so one entry proves
    // neither.
    if (entries.size() < 2) {
        return {FifthWordMeaning::Unknown, false, 0};
    }
    // Words 0, 1, 2 are an index from 0 and 1, 2, 3 an index from 1.
    for (const std::uint32_t base : {0u, 1u}) {
        if (const auto index =
                EveryWordIs(entries, [&](std::uint32_t i) -> std::optional<std::uint32_t> {
                    return i + base;
                })) {
            return {FifthWordMeaning::Index, *index, base};
        }
    }
    const std::uint32_t first = entries.front().FifthWord;
    if (std::all_of(entries.begin(), entries.end(),
                    [&](const XpacEntry& entry) { return entry.FifthWord == first; })) {
        return {FifthWordMeaning::Constant, false, first};
    }
    return {FifthWordMeaning::Unknown, false, 0};
}

// Records every quantity a word equals, so one word can appear several times: where the data
// begins right behind the table, the table's end and the data start are the same number.
void FindHeaderWords(const ArchiveImage& archive, ArchiveFacts& facts) {
    constexpr LayoutQuantity kQuantities[] = {LayoutQuantity::FileSize, LayoutQuantity::TableSize,
                                              LayoutQuantity::TableEnd, LayoutQuantity::DataStart,
                                              LayoutQuantity::Count};
    for (int word = 0; word < 6; ++word) {
        if (word == 3) {
            continue; // the count itself
        }
        const std::uint32_t stored = archive.StoredWords()[static_cast<std::size_t>(word)];
        for (const LayoutQuantity quantity : kQuantities) {
            const std::optional<std::uint64_t> value = facts.QuantityValue(quantity);
            // The data start is missing when no entry holds data. A quantity of 0 is passed over
            // because any unused zero word would equal it.
            if (!value || *value == 0) {
                continue;
            }
            // Compared in 64 bits, so a quantity too large for a word matches none. A word that
            // reads the same in both orders is recorded once, as little-endian.
            if (stored == *value) {
                facts.HeaderWords.push_back({word + 1, quantity, false});
            } else if (SwapBytes32(stored) == *value) {
                facts.HeaderWords.push_back({word + 1, quantity, true});
            }
        }
    }
}
} // namespace

std::string_view QuantityName(LayoutQuantity quantity) {
    switch (quantity) {
    case LayoutQuantity::FileSize:
        return "the file size";
    case LayoutQuantity::TableSize:
        return "the table's size";
    case LayoutQuantity::TableEnd:
        return "the table's end";
    case LayoutQuantity::DataStart:
        return "the data start";
    case LayoutQuantity::Count:
        return "the entry count";
    }
    return "";
}

std::optional<std::uint64_t> ArchiveFacts::QuantityValue(LayoutQuantity quantity) const {
    switch (quantity) {
    case LayoutQuantity::FileSize:
        return FileSize;
    case LayoutQuantity::TableSize:
        // Widened first, so a large count cannot wrap the product.
        return std::uint64_t{EntryCount} * kXpacEntrySize;
    case LayoutQuantity::TableEnd:
        return TableEnd;
    case LayoutQuantity::DataStart:
        return DataStart;
    case LayoutQuantity::Count:
        return EntryCount;
    }
    return std::nullopt;
}

ArchiveFacts AnalyseArchive(const ArchiveImage& archive, FactLists lists) {
    ArchiveFacts facts;
    facts.BigEndian = archive.BigEndian();
    facts.OrderReason = ReasonFor(archive);
    facts.EntryCount = static_cast<std::uint32_t>(archive.Entries().size());
    facts.FileSize = archive.Size();
    facts.TableEnd = archive.TableEnd();
    FindRanges(archive.Entries(), lists, facts);
    for (std::uint32_t i = 0; i < facts.EntryCount; ++i) {
        const XpacEntry& entry = archive.Entries()[i];
        if (lists == FactLists::Every && LiesOutside(entry, facts.FileSize)) {
            facts.Outside.push_back(i + 1);
        }
        if (entry.DataSize != 0 && entry.DataOffset < facts.TableEnd) {
            facts.InsideTable.push_back(i + 1);
        }
        facts.ZSizeDiffers += entry.ZSize != entry.DataSize ? 1 : 0;
    }
    facts.FifthWords = FindFifthWords(archive);
    FindHeaderWords(archive, facts);
    return facts;
}

// Reads blocks of up to 1 MiB and stops at the first that has another byte; 2.5 MiB of zeros take
// three reads. An empty range is all zeros without a read.
bool IsAllZeros(const InputFile& file, std::uint64_t start, std::uint64_t size) {
    constexpr std::size_t kBlock = std::size_t{1} << 20;
    std::vector<unsigned char> block(
        static_cast<std::size_t>(std::min<std::uint64_t>(size, kBlock)));
    while (size > 0) {
        const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(size, kBlock));
        const std::size_t got = file.ReadAt(start, block.data(), wanted);
        // A short read means the range runs past the file's end, which must not pass for an
        // answer.
        if (got < wanted) {
            throw StreamReadError();
        }
        if (std::any_of(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(got),
                        [](unsigned char byte) { return byte != 0; })) {
            return false;
        }
        start += got;
        size -= got;
    }
    return true;
}

// The order named is the one the reader used; the reason in brackets speaks of the count, which
// may have suggested the other order.
std::string ByteOrderText(const ArchiveFacts& facts) {
    std::string text = facts.BigEndian ? "big-endian" : "little-endian";
    switch (facts.OrderReason) {
    case ByteOrderReason::CountAtMostLimit:
        return text + " (the count read little-endian is at most 65535)";
    case ByteOrderReason::CountAboveLimit:
        return text + " (the count read little-endian is above 65535)";
    case ByteOrderReason::OtherReadingFits:
        return text + " (the count's own reading reads no table that fits the file)";
    case ByteOrderReason::RecordsDecided:
        return text + " (a record of the count's own reading lies outside the file)";
    }
    return text;
}

// The byte order is mentioned only for an index or a CRC-32, such as "the entry's index from 1
// (little-endian)".
std::string FifthWordText(const FifthWordFacts& fifth) {
    const std::string order = fifth.BigEndian ? "big-endian" : "little-endian";
    switch (fifth.Meaning) {
    case FifthWordMeaning::NoEntries:
        return "no entries";
    case FifthWordMeaning::Constant:
        return "constant, " + std::to_string(fifth.Value);
    case FifthWordMeaning::Index:
        return "the entry's index from " + std::to_string(fifth.Value) + " (" + order + ")";
    case FifthWordMeaning::Crc32:
        return "the CRC-32 of the entry's data (" + order + ")";
    case FifthWordMeaning::Unknown:
        return "unknown";
    }
    return "";
}

// Word 1 holding the table's end gives "word 1 is the table's end (little-endian)".
std::string HeaderWordText(const HeaderWordMatch& match) {
    return "word " + std::to_string(match.Word) + " is " +
           std::string(QuantityName(match.Quantity)) + " (" +
           (match.BigEndian ? "big-endian" : "little-endian") + ")";
}

} // namespace gritwheel
