/*
 * Pins down how archive headers and entry records are decoded, encoded and given a byte order. The
 * first tests check single helpers against fixed values. Two table-driven suites then follow the
 * order decision in the sequence a reader needs: the header is decoded little-endian,
 * ChooseByteOrder weighs the entry count against the archive size, and where it leaves the matter
 * to the records, RecordEvidence is fed raw records until it wants no more and then names the
 * order. The cases share no state, so each can run alone.
 */
#include "xpac/XpacRecords.h"

#include "support/RawArchive.h"

#include <algorithm>
#include <array>
#include <gtest/gtest.h>
#include <vector>

namespace gritwheel {
namespace {

using Bytes4 = std::array<unsigned char, 4>;

// Each pair is checked in both directions, because swapping twice must give back the start. Values
// with one byte set, such as 0x000000FF to 0xFF000000, show which byte went to the wrong place.
TEST(SwapBytes32Test, ReversesTheFourBytes) {
    const struct {
        std::uint32_t value;
        std::uint32_t swapped;
    } cases[] = {{0x00000000, 0x00000000}, {0x12345678, 0x78563412}, {0x000000FF, 0xFF000000},
                 {0x0000FF00, 0x00FF0000}, {0x80000001, 0x01000080}, {0xFFFFFFFF, 0xFFFFFFFF}};
    for (const auto& c : cases) {
        EXPECT_EQ(SwapBytes32(c.value), c.swapped) << std::hex << c.value;
        EXPECT_EQ(SwapBytes32(c.swapped), c.value) << std::hex << c.value;
    }
}

// The words 0x00000100 and 0x00010000 have no set bit in common, so a bitwise AND of them would be
// zero and let the header through. The test wants it rejected, since each word is non-zero on its
// own.
TEST(IsAcceptableTest, RejectsOnlyWhenBothFirstWordsAreNonZero) {
    const struct {
        std::uint32_t first;
        std::uint32_t second;
        bool acceptable;
    } cases[] = {{0, 0, true},          {0, 0xFFFFFFFF, true},
                 {0x58504143, 0, true}, {0x00000100, 0x00010000, false},
                 {1, 1, false},         {0xFFFFFFFF, 0x80000000, false}};
    for (const auto& c : cases) {
        XpacHeader header;
        header.FirstWord = c.first;
        header.SecondWord = c.second;
        // Nothing but the first two words counts.
        header.ThirdWord = 0xFFFFFFFF;
        header.EntryCount = 0xFFFFFFFF;
        EXPECT_EQ(IsAcceptable(header), c.acceptable) << c.first << " " << c.second;
    }
}

TEST(DecodeTest, HeaderIsReadLittleEndianFieldByField) {
    // All bytes differ, so a field read from the wrong offset or in the wrong order gives another
    // number: offsets 12 to 15 hold 0D 0E 0F 10 and must read as 0x100F0E0D.
    const unsigned char bytes[kXpacHeaderSize] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,
                                                  13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24};
    const XpacHeader header = DecodeHeader(bytes);
    EXPECT_EQ(header.FirstWord, 0x04030201u);
    EXPECT_EQ(header.SecondWord, 0x08070605u);
    EXPECT_EQ(header.ThirdWord, 0x0C0B0A09u);
    EXPECT_EQ(header.EntryCount, 0x100F0E0Du);
    EXPECT_EQ(header.FifthWord, 0x14131211u);
    EXPECT_EQ(header.SixthWord, 0x18171615u);
}

// The same bytes are decoded both ways. 00 00 01 00 gives a DataOffset of 0x100 big-endian and
// 0x10000 little-endian, while A1 B2 C3 D4 gives 0xD4C3B2A1 either way.
TEST(DecodeTest, BigEndianEntrySwapsFourFieldsAndKeepsTheFifthAsStored) {
    const unsigned char bytes[kXpacEntrySize] = {0x11, 0x22, 0x33, 0x44, 0x00, 0x00, 0x01,
                                                 0x00, 0x00, 0x00, 0x00, 0x10, 0x80, 0x00,
                                                 0x00, 0x00, 0xA1, 0xB2, 0xC3, 0xD4};
    const XpacEntry big = DecodeEntry(bytes, true);
    EXPECT_EQ(big.NameHash, 0x11223344u);
    EXPECT_EQ(big.DataOffset, 0x00000100u);
    EXPECT_EQ(big.DataSize, 0x00000010u);
    EXPECT_EQ(big.ZSize, 0x80000000u);
    EXPECT_EQ(big.FifthWord, 0xD4C3B2A1u);

    const XpacEntry little = DecodeEntry(bytes, false);
    EXPECT_EQ(little.NameHash, 0x44332211u);
    EXPECT_EQ(little.DataOffset, 0x00010000u);
    EXPECT_EQ(little.DataSize, 0x10000000u);
    EXPECT_EQ(little.ZSize, 0x00000080u);
    EXPECT_EQ(little.FifthWord, 0xD4C3B2A1u);
}

// A round trip alone would pass if encoder and decoder made the same mistake, so the last check
// looks at a raw byte: 0x01020304 stored low byte first puts 0x04 at offset 16.
TEST(EncodeTest, RecordsSurviveEncodingInEitherOrder) {
    for (const bool bigEndian : {false, true}) {
        const XpacEntry entry{0x9A470990, 0x80000018, 0xFFFFFFFF, 7, 0x01020304};
        unsigned char bytes[kXpacEntrySize];
        EncodeEntry(entry, bigEndian, bytes);
        const XpacEntry back = DecodeEntry(bytes, bigEndian);
        EXPECT_EQ(back.NameHash, entry.NameHash);
        EXPECT_EQ(back.DataOffset, entry.DataOffset);
        EXPECT_EQ(back.DataSize, entry.DataSize);
        EXPECT_EQ(back.ZSize, entry.ZSize);
        EXPECT_EQ(back.FifthWord, entry.FifthWord);
        // The fifth word is stored the same way in both orders.
        EXPECT_EQ(bytes[16], 0x04);
    }
}

// One row of the count rule. The count is kept as raw bytes because the same four can stand for
// two counts: 00 00 01 00 is 65536 little-endian and 256 big-endian.
struct OrderCase {
    const char* label;
    Bytes4 storedCount; // the bytes at offset 12
    std::uint64_t archiveSize;
    bool bigEndian;
    // What RecordsToRead gives once the count is in the chosen order; 0 where that count still has
    // its top bit set.
    std::uint32_t records;
    bool recordsDecide = false; // both readings' tables fit
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// OrderCase. Without it a failing case would be printed as a dump of bytes.
void PrintTo(const OrderCase& c, std::ostream* out) {
    *out << c.label;
}

// Size of an archive that ends right after its last record. The 64-bit parameter keeps the product
// from wrapping at 32 bits. 65536 records end at 24 + 65536 * 20 = 1310744, or 0x00140018, the
// offset used by the record cases below.
constexpr std::uint64_t TableEnd(std::uint64_t entries) {
    return kXpacHeaderSize + entries * kXpacEntrySize;
}

class ByteOrderTest : public ::testing::TestWithParam<OrderCase> {};

TEST_P(ByteOrderTest, SettlesOrderAndRecordCount) {
    const OrderCase& c = GetParam();
    unsigned char bytes[kXpacHeaderSize] = {};
    bytes[8] = 0x00;
    bytes[11] = 0x02; // third word, 2 when big-endian
    std::copy(c.storedCount.begin(), c.storedCount.end(), bytes + 12);
    // DecodeHeader takes no order, so the choice is made on the count as stored, and InHostOrder
    // swaps afterwards if needed.
    const XpacHeader stored = DecodeHeader(bytes);
    const ByteOrderChoice choice = ChooseByteOrder(stored, c.archiveSize);
    const bool bigEndian = choice.BigEndian;
    EXPECT_EQ(bigEndian, c.bigEndian);
    EXPECT_EQ(choice.RecordsDecide, c.recordsDecide);
    const XpacHeader host = InHostOrder(stored, bigEndian);
    EXPECT_EQ(RecordsToRead(host), c.records);
    // The third word shows whether the swap took place: its bytes 00 00 00 02 read 0x02000000 as
    // stored and 2 once swapped.
    EXPECT_EQ(host.ThirdWord, bigEndian ? 2u : 0x02000000u);
    EXPECT_EQ(host.FirstWord, stored.FirstWord);
    EXPECT_EQ(host.FifthWord, stored.FifthWord);
}

// A stored count up to 65535 stays little-endian. A larger one is taken as big-endian, unless only
// the little-endian table fits or only the swapped count is negative. For 1, 0, 1, 0 the readings
// are 65537 and 16777472: a file of 65537 records holds just the first table, so little-endian
// wins, while a file cut to 1000 records holds neither and big-endian stands.
INSTANTIATE_TEST_SUITE_P(
    Counts, ByteOrderTest,
    ::testing::Values(
        OrderCase{"all zeros", {0, 0, 0, 0}, 24, false, 0},
        OrderCase{"little 1", {1, 0, 0, 0}, TableEnd(1), false, 1},
        OrderCase{
            "little 65535 is still little", {0xFF, 0xFF, 0, 0}, TableEnd(65535), false, 65535},
        OrderCase{"little 65535 in a short file", {0xFF, 0xFF, 0, 0}, 24, false, 65535},
        OrderCase{"big 1 reads as 2^24 and is swapped", {0, 0, 0, 1}, TableEnd(1), true, 1},
        OrderCase{"big 1 in a short file", {0, 0, 0, 1}, 24, true, 1},
        OrderCase{"big 65535", {0, 0, 0xFF, 0xFF}, TableEnd(65535), true, 65535},
        OrderCase{"big 256 reads as 65536", {0, 0, 1, 0}, TableEnd(256) + 4096, true, 256},
        // The same bytes as a little-endian count of 65536: both tables fit, the count alone
        // cannot tell them apart, and big-endian 256 stays as it always was read.
        OrderCase{"big 256 in a file as long as 65536 records",
                  {0, 0, 1, 0},
                  TableEnd(65536),
                  true,
                  256,
                  true},
        OrderCase{"little 65537 whose swapped table cannot fit",
                  {1, 0, 1, 0},
                  TableEnd(65537),
                  false,
                  65537},
        OrderCase{
            "little 65537 truncated: neither fits", {1, 0, 1, 0}, TableEnd(1000), true, 0x01000100},
        OrderCase{"little 1000000", {0x40, 0x42, 0x0F, 0}, TableEnd(1000000), false, 1000000},
        OrderCase{"little 65664 whose swapped count is negative",
                  {0x80, 0, 1, 0},
                  TableEnd(65664),
                  false,
                  65664},
        OrderCase{"big 65536 has low 16 bits zero and is misread",
                  {0, 1, 0, 0},
                  TableEnd(65536),
                  false,
                  256,
                  true},
        OrderCase{"top bit set, swapped still negative",
                  {0xFF, 0xFF, 0xFF, 0xFF},
                  TableEnd(1000),
                  true,
                  0},
        OrderCase{"top bit set, swapped to 128", {0, 0, 0, 0x80}, TableEnd(128), true, 128},
        OrderCase{"top bit set both ways", {0x80, 0, 0, 0x80}, TableEnd(1000), true, 0},
        OrderCase{"little 128", {0x80, 0, 0, 0}, TableEnd(128), false, 128},
        // Swapped, these counts are negative: the file ends inside the little-endian table.
        OrderCase{"little 100000 cut inside its table",
                  {0xA0, 0x86, 0x01, 0},
                  TableEnd(49999),
                  false,
                  100000},
        OrderCase{"0x7FFFFFFF in 1 KB", {0xFF, 0xFF, 0xFF, 0x7F}, 1024, false, 0x7FFFFFFF},
        OrderCase{"0x00FFFFFF in 1 KB", {0xFF, 0xFF, 0xFF, 0}, 1024, false, 0x00FFFFFF}));

// The records overrule the count only when its reading has one outside the file and the
// other reading has none; fed in blocks of any size, the verdict is the same. A case says how
// its records are made, not the records: the program makes every case's parameters whenever it
// starts, and CTest starts it once per case.
struct EvidenceCase {
    const char* label;
    std::size_t count;        // records alike, in host order of the reading they were written in
    std::uint32_t dataOffset; // of each record
    std::uint32_t dataSize;
    std::size_t outsideAt; // a record moved beyond the end as written; kNone for none
    bool writtenBigEndian;
    std::uint64_t archiveSize;
    bool bigEndian;
};

// The largest size_t, which cannot be the index of a record in the vector.
constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// outsideAt must be kNone or below count, as the vector's operator[] does no bounds check.
std::vector<XpacEntry> RecordsOf(const EvidenceCase& c) {
    std::vector<XpacEntry> records(c.count, XpacEntry{1, c.dataOffset, c.dataSize, 0, 0});
    if (c.outsideAt != kNone) {
        // 16777216, well past the 1310744 bytes of the archives in these cases.
        records[c.outsideAt].DataOffset = 0x01000000;
    }
    return records;
}

void PrintTo(const EvidenceCase& c, std::ostream* out) {
    *out << c.label;
}

class RecordEvidenceTest : public ::testing::TestWithParam<EvidenceCase> {};

TEST_P(RecordEvidenceTest, TakesTheOtherReadingOnlyWhenItsRecordsAllLieInside) {
    const EvidenceCase& c = GetParam();
    const std::vector<XpacEntry> records = RecordsOf(c);
    // Count 256 written big-endian reads 65536 little-endian, and the reverse: the count rule
    // picks big-endian 256 for bytes 00 00 01 00 and little-endian 256 for 00 01 00 00.
    const std::string archive = testing::RawArchive(static_cast<std::uint32_t>(records.size()),
                                                    records, c.writtenBigEndian);
    const auto* bytes = reinterpret_cast<const unsigned char*>(archive.data());
    const XpacHeader stored = DecodeHeader(bytes);
    const ByteOrderChoice choice = ChooseByteOrder(stored, c.archiveSize);
    // Both tables must fit the file before the records are asked; a case that fails this would not
    // exercise the evidence at all.
    ASSERT_TRUE(choice.RecordsDecide);
    for (const std::size_t block : {std::size_t{1}, std::size_t{7}, records.size()}) {
        // Built anew for each block size, because the evidence gathers over the calls to Feed and
        // would otherwise carry over the previous verdict.
        RecordEvidence evidence(stored, choice.BigEndian, c.archiveSize);
        std::size_t fed = 0;
        while (const std::uint64_t wanted = evidence.RecordsWanted()) {
            // Stops the test if more records are wanted than exist. Without it the count below
            // would be 0, nothing would be fed and the loop could go on for ever.
            ASSERT_LT(fed, records.size());
            const std::size_t count = std::min<std::size_t>(
                {block, static_cast<std::size_t>(wanted), records.size() - fed});
            // The records go in as stored, not decoded, since the evidence has to weigh them in
            // both orders. Blocks must follow on without gap or overlap, hence the offset by the
            // records already fed.
            evidence.Feed(bytes + kXpacHeaderSize + fed * kXpacEntrySize, count);
            fed += count;
        }
        EXPECT_EQ(evidence.BigEndian(), c.bigEndian) << "blocks of " << block;
    }
}

// Offset 0x00140018 with size 0 lies exactly at the end of the file and counts as inside; read in
// the other order it is 0x18001400, far outside. That is what lets the records overrule the count
// in the first two cases. In the last case 0x00140000 + 0x19 is 1310745, one byte past the end, so
// the big-endian reading has records outside too and the count's choice of little-endian stands.
INSTANTIATE_TEST_SUITE_P(
    Records, RecordEvidenceTest,
    ::testing::Values(EvidenceCase{"big 65536 whose little reading lies outside", 65536, 0x00140018,
                                   0, kNone, true, TableEnd(65536), true},
                      EvidenceCase{"little 65536 whose big reading lies outside", 65536, 0x00140018,
                                   0, kNone, false, TableEnd(65536), false},
                      EvidenceCase{"big 65536 of empty ranges at 0: both readings inside", 65536, 0,
                                   0, kNone, true, TableEnd(65536), false},
                      EvidenceCase{"big 65536 with one record outside stays misread", 65536,
                                   0x00140018, 0, 40000, true, TableEnd(65536), false},
                      EvidenceCase{"size that crosses the end by one byte", 65536, 0x00140000,
                                   0x18 + 1, kNone, true, TableEnd(65536), false}));

} // namespace
} // namespace gritwheel
