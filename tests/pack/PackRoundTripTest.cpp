// An untouched tree packs into exactly the original's bytes, whatever the layout holds.
#include "PackFixture.h"
#include "pack/DataCrc.h"

#include <gtest/gtest.h>

namespace {

using namespace gritwheel;
using namespace gritwheel::testing;

// The parameter order is not the field order: zsize sits before the fifth word in the entry but
// comes last here. Left out, it equals size, as in each layout below.
XpacEntry Record(PathHash hash, std::uint32_t offset, std::uint32_t size, std::uint32_t fifth = 0,
                 std::optional<std::uint32_t> zsize = std::nullopt) {
    return {hash, offset, size, zsize.value_or(size), fifth};
}

// The size comes from the data, so the two cannot disagree, but offsets are chosen by hand. Data
// that must stay clear of the table starts after 24 header bytes and 20 for each entry: three
// entries give 24 + 3 * 20 = 84, two give 64 and four give 104.
PlacedEntry Named(const std::string& name, std::uint32_t offset, const std::string& data,
                  std::uint32_t fifth = 0) {
    return {Record(PathHashOf(name), offset, static_cast<std::uint32_t>(data.size()), fifth), data};
}

struct RoundTripCase {
    std::string Name;
    std::function<ArchiveLayout()> Make;
    // Passed on to UnpackBelow. The default lets the other rows leave it out.
    bool TypedUnknowns = false;
};

// GoogleTest finds this by the argument's type, so it must stay in the type's namespace. Failures
// then show the case name.
void PrintTo(const RoundTripCase& c, std::ostream* out) {
    *out << c.Name;
}

// The same names serve unpacking and packing. Entries built straight from a number, not with
// PathHashOf, stand for files whose names are not known.
const std::vector<std::string> kNames = {
    "data/menu.xml", "data/cars/car.dds", "readme.txt", "empty.bin", "b.txt", "../escape.txt"};

std::vector<RoundTripCase> RoundTripCases() {
    return {
        {"little-endian, one after the other",
         [] {
             ArchiveLayout layout;
             layout.Header.ThirdWord = 7;
             // Each entry starts where the one before ends: 84 + 7 = 91, 91 + 8 = 99, and the last
             // ends at 105.
             layout.Entries = {Named("data/menu.xml", 84, "<menu/>"),
                               Named("data/cars/car.dds", 91, "DDS body"),
                               {Record(0x0000ABCD, 99, 6), "secret"}};
             return layout;
         }},
        {"big-endian with gaps of junk and fifth words of its own",
         [] {
             ArchiveLayout layout;
             layout.BigEndian = true;
             layout.Header = {0, 0x58504143, 0x01020304, 0, 0xDEADBEEF, 0x12345678};
             layout.Filler = '\x5A';
             // The table ends at 64, so filler lies in 64 to 127, 135 to 511 and 519 to 699. A
             // packer that wrote zeros or closed the gaps would fail here.
             layout.Entries = {Named("data/menu.xml", 128, "<menu/>", 0x11111111),
                               Named("readme.txt", 512, "read me", 0xCAFEF00D)};
             layout.Size = 700;
             return layout;
         }},
        {"shared and overlapping ranges",
         [] {
             ArchiveLayout layout;
             // Only the first entry brings bytes; the others have a size but empty data and read
             // from its range. At 108 b.txt sees "4567", and the unknown entry at 110 sees "6789".
             layout.Entries = {Named("data/menu.xml", 104, "0123456789"),
                               {Record(PathHashOf("readme.txt"), 104, 10), ""},
                               {Record(PathHashOf("b.txt"), 108, 4), ""},
                               {Record(0x00000001, 110, 4), ""}};
             return layout;
         }},
        {"empty entries anywhere, also past the end",
         [] {
             ArchiveLayout layout;
             // With size 0 an offset points at no data, yet it must come back unchanged: 0 lies
             // inside the header, 0xFFFFFFF0 far past the end, and 105 is exactly the end after
             // the single byte at 104.
             layout.Entries = {Named("empty.bin", 0, ""),
                               Named("data/menu.xml", 104, "x"),
                               {Record(PathHashOf("readme.txt"), 0xFFFFFFF0u, 0), ""},
                               {Record(0x00000002, 105, 0), ""}};
             return layout;
         }},
        {"typed unknown entries and an unknown one next to it",
         [] {
             ArchiveLayout layout;
             layout.Entries = {{Record(0x0BADF00D, 64, 4), "DDS "},
                               {Record(0x0000BEEF, 68, 3), "abc"}};
             return layout;
         },
         true},
        {"fifth words that are CRC-32s and a header word that is the file size",
         [] {
             ArchiveLayout layout;
             const std::string a = "first entry";
             const std::string b = "second";
             // The sum is 101, the same as Size below; change both together. The entries end at 75
             // and 86, so there is a gap before 80 and a tail after the last entry.
             layout.Header.FifthWord = 44 + 40 + 17; // set to the size below
             layout.Entries = {Named("data/menu.xml", 64, a, ContinueCrc32(0, a.data(), a.size())),
                               Named("b.txt", 80, b, ContinueCrc32(0, b.data(), b.size()))};
             layout.Size = 101;
             return layout;
         }},
        {"offsets from 2^31 up in a sparse file",
         [] {
             ArchiveLayout layout;
             // 0x80000000 is 2^31, one more than a signed 32-bit number holds. The table is also
             // not in offset order: its last entry has the lowest offset.
             layout.Entries = {Named("data/menu.xml", 0x80000000u, "high"),
                               Named("readme.txt", 0x80000100u, std::string(40, 'r')),
                               Named("b.txt", 84, "low")};
             return layout;
         }},
        {"the same name twice and a name the list cannot write",
         [] {
             ArchiveLayout layout;
             // Both b.txt entries have the same hash but different data, so a lookup by hash alone
             // cannot tell them apart; each must keep its own seven bytes. The third name would
             // lead out of the tree's folder.
             layout.Entries = {Named("b.txt", 84, "old one"), Named("b.txt", 91, "new one"),
                               Named("../escape.txt", 98, "outside")};
             return layout;
         }},
    };
}

class RoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(RoundTrip, AnUntouchedTreePacksIntoTheOriginalBytes) {
    const RoundTripCase& c = GetParam();
    const TempFolder folder;
    const std::string original = folder / "game.xpac";
    WriteLayout(original, c.Make());
    const NameBase base = NameBaseOf(kNames);
    const std::string tree = UnpackBelow(original, folder / "out", base, c.TypedUnknowns);
    const std::string packed = folder / "new.xpac";
    // The original is read again here, because the tree alone holds neither the gaps nor the
    // table's order.
    const PackSummary summary = Pack(original, tree, packed, base);
    EXPECT_TRUE(SameFileBytes(original, packed));
    // Equal bytes alone would not show that entries were taken for changed ones; the summary must
    // report none as well.
    EXPECT_EQ(summary.InPlace + summary.Moved + summary.Added, 0u);
    EXPECT_TRUE(summary.LeftOut.empty());
}

INSTANTIATE_TEST_SUITE_P(Layouts, RoundTrip, ::testing::ValuesIn(RoundTripCases()));

TEST(RoundTrip, CompactOfAnArchiveWithoutGapsIsTheOriginalToo) {
    const TempFolder folder;
    const std::string original = folder / "game.xpac";
    ArchiveLayout layout;
    // Table and data touch: 24 + 2 * 20 = 64, and 64 + 4 = 68. With no gap to close, a compact
    // result has to equal the original.
    layout.Entries = {Named("data/menu.xml", 64, "abcd"), Named("b.txt", 68, "efgh")};
    WriteLayout(original, layout);
    const NameBase base = NameBaseOf(kNames);
    const std::string tree = UnpackBelow(original, folder / "out", base);
    Pack(original, tree, folder / "new.xpac", base, false, true);
    EXPECT_TRUE(SameFileBytes(original, folder / "new.xpac"));
}

} // namespace
