// What info finds out of an archive's layout.
#include "pack/ArchiveFacts.h"

#include "PackFixture.h"
#include "pack/ArchiveImage.h"
#include "pack/DataCrc.h"

#include <gtest/gtest.h>

namespace {

using namespace gritwheel;
using namespace gritwheel::testing;

// The whole string goes in as one piece from a start value of 0, which gives its plain CRC-32. For
// an empty string that is 0.
std::uint32_t Crc(const std::string& data) {
    return ContinueCrc32(0, data.data(), data.size());
}

// One layout and the checks on the facts found in it. A failed ASSERT leaves only `Check`, which
// is enough to keep its later lines from indexing a list that came out too short.
struct FactsCase {
    std::string Name;
    ArchiveLayout Layout;
    std::function<void(const ArchiveFacts&)> Check;
};

// GoogleTest finds this by the argument's type and prints the case's name; without it the struct
// would be shown as raw bytes.
void PrintTo(const FactsCase& c, std::ostream* out) {
    *out << c.Name;
}

// Both size words are the data's length, so such an entry does not count in `ZSizeDiffers` until a
// case changes one of them.
PlacedEntry At(std::uint32_t offset, const std::string& data, std::uint32_t fifth = 0) {
    const auto size = static_cast<std::uint32_t>(data.size());
    return {{0x100u + offset, offset, size, size, fifth}, data};
}

// With no data, PiecesOf writes nothing for the entry, so it can repeat another entry's bytes or
// point past the end. Its first word counts from 0x200: `Range(84, 10)` gets 0x254 where `At(84,
// ...)` gets 0x154.
PlacedEntry Range(std::uint32_t offset, std::uint32_t size, std::uint32_t fifth = 0) {
    return {{0x200u + offset, offset, size, size, fifth}, ""};
}

// `size` is a lower bound, since SizeOf raises it to the end of the last data; 0 therefore means
// just as long as needed.
ArchiveLayout Of(std::vector<PlacedEntry> entries, std::uint64_t size = 0, char filler = '\0') {
    ArchiveLayout layout;
    layout.Entries = std::move(entries);
    layout.Size = size;
    layout.Filler = filler;
    return layout;
}

std::vector<FactsCase> FactsCases() {
    std::vector<FactsCase> cases;
    // A header of 24 bytes and two records of 20 end at 64, where the data starts, so there is no
    // gap. The alignment is the largest number that divides both offsets: 4 for 64 and 68.
    cases.push_back({"ranges one after the other at 4", Of({At(64, "abcd", 0), At(68, "efgh", 0)}),
                     [](const ArchiveFacts& f) {
                         EXPECT_FALSE(f.BigEndian);
                         EXPECT_EQ(f.OrderReason, ByteOrderReason::CountAtMostLimit);
                         EXPECT_EQ(f.EntryCount, 2u);
                         EXPECT_EQ(f.TableEnd, 64u);
                         EXPECT_EQ(f.DataStart, 64u);
                         EXPECT_EQ(f.Alignment, 4u);
                         EXPECT_TRUE(f.Gaps.empty());
                         EXPECT_EQ(f.FifthWords.Meaning, FifthWordMeaning::Constant);
                         EXPECT_EQ(f.ZSizeDiffers, 0u);
                     }});
    // The three gaps are bytes 64 to 2047, 2049 to 4095 and 4097 to 4999: each one-byte entry ends
    // a gap and starts the next. The file size of 5000 makes the last one.
    cases.push_back({"gaps between, before and after the data",
                     Of({At(2048, "x"), At(4096, "y")}, 5000, '\xEE'), [](const ArchiveFacts& f) {
                         EXPECT_EQ(f.Alignment, 2048u);
                         ASSERT_EQ(f.Gaps.size(), 3u);
                         EXPECT_EQ(f.Gaps[0].Start, 64u);
                         EXPECT_EQ(f.Gaps[0].Size, 2048u - 64u);
                         EXPECT_EQ(f.Gaps[1].Start, 2049u);
                         EXPECT_EQ(f.Gaps[2].Start, 4097u);
                         EXPECT_EQ(f.Gaps[2].Size, 5000u - 4097u);
                     }});
    cases.push_back({"shared, overlapping and outside ranges",
                     Of({At(84, "0123456789"), Range(84, 10), Range(90, 10), Range(200, 5)}, 104),
                     [](const ArchiveFacts& f) {
                         // Entries are counted from one here. Entries 1 and 2 both cover bytes 84
                         // to 93; entry 3 starts at 90, inside both, yet it is expected in one
                         // pair only.
                         ASSERT_EQ(f.Shared.size(), 1u);
                         EXPECT_EQ(f.Shared[0].First, 1u);
                         EXPECT_EQ(f.Shared[0].Second, 2u);
                         ASSERT_EQ(f.Overlapping.size(), 1u);
                         EXPECT_EQ(f.Overlapping[0].Second, 3u);
                         EXPECT_EQ(f.Outside, std::vector<std::uint32_t>{4});
                         EXPECT_EQ(f.FifthWords.Meaning, FifthWordMeaning::Constant);
                     }});
    // The second entry has no data, so its fifth word of 0 is the right CRC-32 and does not break
    // the pattern.
    cases.push_back({"fifth words that are CRC-32s", Of({At(64, "abc", Crc("abc")), At(67, "", 0)}),
                     [](const ArchiveFacts& f) {
                         EXPECT_EQ(f.FifthWords.Meaning, FifthWordMeaning::Crc32);
                         EXPECT_FALSE(f.FifthWords.BigEndian);
                     }});
    // The records themselves stay little-endian, so the byte order of the fifth words has to be
    // found apart from the archive's own.
    cases.push_back(
        {"fifth words that are big-endian CRC-32s",
         Of({At(64, "abc", SwapBytes32(Crc("abc"))), At(67, "de", SwapBytes32(Crc("de")))}),
         [](const ArchiveFacts& f) {
             EXPECT_EQ(f.FifthWords.Meaning, FifthWordMeaning::Crc32);
             EXPECT_TRUE(f.FifthWords.BigEndian);
         }});
    cases.push_back({"fifth words that count from one",
                     Of({At(84, "a", 1), At(85, "b", 2), At(86, "c", 3)}),
                     [](const ArchiveFacts& f) {
                         EXPECT_EQ(f.FifthWords.Meaning, FifthWordMeaning::Index);
                         EXPECT_EQ(f.FifthWords.Value, 1u);
                     }});
    cases.push_back({"fifth words without a pattern",
                     Of({At(84, "a", 7), At(85, "b", 3), At(86, "c", 9)}),
                     [](const ArchiveFacts& f) {
                         EXPECT_EQ(f.FifthWords.Meaning, FifthWordMeaning::Unknown);
                     }});
    {
        // The data ends at 72; the size of 100 keeps the file size different from the end of the
        // data, so the two cannot be mixed up.
        ArchiveLayout layout = Of({At(64, "abcd"), At(68, "efgh")}, 100);
        layout.Header.FirstWord = SwapBytes32(100); // the file size, big-endian
        layout.Header.FifthWord = 64;               // the table's end and the data start
        layout.Header.SixthWord = 40;               // the table's size
        layout.Entries[1].Record.ZSize = 99;
        cases.push_back(
            {"header words that are quantities of the file", layout, [](const ArchiveFacts& f) {
                 // Three words are set but four findings are due: 64 is both the table's end and
                 // the data's start, so the fifth word is listed twice. 40 is two records of 20
                 // bytes.
                 ASSERT_EQ(f.HeaderWords.size(), 4u);
                 EXPECT_EQ(HeaderWordText(f.HeaderWords[0]),
                           "word 1 is the file size (big-endian)");
                 EXPECT_EQ(f.HeaderWords[1].Quantity, LayoutQuantity::TableEnd);
                 EXPECT_EQ(f.HeaderWords[2].Quantity, LayoutQuantity::DataStart);
                 EXPECT_EQ(f.HeaderWords[3].Quantity, LayoutQuantity::TableSize);
                 EXPECT_EQ(f.ZSizeDiffers, 1u);
             }});
    }
    {
        ArchiveLayout layout = Of({At(64, "abcd"), At(68, "efgh")});
        layout.BigEndian = true;
        // A count of 2 stored big-endian reads as 0x02000000, or 33554432, in little-endian order,
        // which is far above the limit of 65535.
        cases.push_back({"a big-endian count", layout, [](const ArchiveFacts& f) {
                             EXPECT_TRUE(f.BigEndian);
                             EXPECT_EQ(f.OrderReason, ByteOrderReason::CountAboveLimit);
                             EXPECT_EQ(ByteOrderText(f),
                                       "big-endian (the count read little-endian is above 65535)");
                         }});
    }
    return cases;
}

class Facts : public ::testing::TestWithParam<FactsCase> {};

TEST_P(Facts, AreFoundFromTheRecordsAndTheData) {
    const TempFolder folder;
    WriteLayout(folder / "a.xpac", GetParam().Layout);
    const ArchiveImage image(folder / "a.xpac");
    GetParam().Check(AnalyseArchive(image));
}

INSTANTIATE_TEST_SUITE_P(Layouts, Facts, ::testing::ValuesIn(FactsCases()));

// The suite made from the table is called Layouts/Facts, so this plain test stands apart from it
// and does not use the fixture class.
TEST(Facts, ZeroGapsAreToldFromJunk) {
    const TempFolder folder;
    WriteFile(folder / "a", std::string(10, '\0') + "x" + std::string(5, '\0'));
    const InputFile file(folder / "a");
    EXPECT_TRUE(IsAllZeros(file, 0, 10));
    // The last argument is a size, not an end: bytes 5 to 14 include the "x" at 10, while bytes 5
    // to 9 alone would be all zeros.
    EXPECT_FALSE(IsAllZeros(file, 5, 10));
    EXPECT_TRUE(IsAllZeros(file, 11, 5));
}

} // namespace
