// A changed tree packs into an archive that unpacks into that tree, the original untouched.
#include "PackFixture.h"
#include "pack/ArchiveFacts.h"
#include "pack/ArchiveImage.h"
#include "pack/DataCrc.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

using namespace gritwheel;
using namespace gritwheel::testing;
namespace fs = std::filesystem;

// One call from a start value of 0 covers the whole string, giving the value the sample's fifth
// words hold.
std::uint32_t Crc(const std::string& data) {
    return ContinueCrc32(0, data.data(), data.size());
}

// The hash comes from the name, so a NameBase that knows the name can give the entry its path when
// unpacked. The fifth word is the data's CRC-32, which a pack has to renew when the data changes.
PlacedEntry Named(const std::string& name, std::uint32_t offset, const std::string& data) {
    const auto size = static_cast<std::uint32_t>(data.size());
    return {{PathHashOf(name), offset, size, size, Crc(data)}, data};
}

// These include new/added.txt, which the sample lacks: the second unpack needs the name to put the
// added entry back at its path instead of below __Unknown.
const std::vector<std::string> kNames = {"same.txt",   "equal.txt",   "smaller.txt",
                                         "bigger.txt", "missing.txt", "new/added.txt"};

// Five entries at offsets that are multiples of 16, CRC-32 fifth words, and header word 6
// holding the file size, in either byte order.
ArchiveLayout Sample(bool bigEndian) {
    ArchiveLayout layout;
    layout.BigEndian = bigEndian;
    // Five records end at 24 + 5 * 20 = 124, so 128 is the first multiple of 16 free for data. The
    // spare bytes between entries let a test see whether a file was written in place or moved.
    layout.Entries = {Named("same.txt", 128, "unchanged"), Named("equal.txt", 144, "AAAA"),
                      Named("smaller.txt", 160, "BBBBBBBBBBBB"), Named("bigger.txt", 176, "CC"),
                      Named("missing.txt", 192, "kept as stored")};
    // The last data ends at 206. The size of 224 is itself a multiple of 16, so data added at the
    // end can start there without padding.
    layout.Size = 224;
    layout.Header.SixthWord = bigEndian ? SwapBytes32(224) : 224;
    return layout;
}

// The two settings are independent, and the suite below runs all four pairs of them.
struct ChangeCase {
    bool BigEndian;
    bool Compact;
};

class Changes : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(Changes, NewArchiveHoldsTheChangedTreeAndTheOriginalStays) {
    const ChangeCase c = GetParam();
    const TempFolder folder;
    const std::string original = folder / "game.xpac";
    WriteLayout(original, Sample(c.BigEndian));
    const std::string originalBytes = ReadFile(original);
    const NameBase base = NameBaseOf(kNames);
    const std::string tree = UnpackBelow(original, folder / "out", base);
    const auto stamp = fs::last_write_time(original);

    WriteFile(tree + "/equal.txt", "aaaa");
    WriteFile(tree + "/smaller.txt", "bb");
    WriteFile(tree + "/bigger.txt", "a much longer text than before");
    fs::remove(tree + "/missing.txt");
    fs::create_directories(tree + "/new");
    WriteFile(tree + "/new/added.txt", "added file");
    fs::create_directories(tree + "/__Unknown");
    WriteFile(tree + "/__Unknown/00C0FFEE.dds", "typed new");

    const std::string packed = folder / "new.xpac";
    const PackSummary summary = Pack(original, tree, packed, base, true, c.Compact);

    EXPECT_EQ(summary.Unchanged, 1u);
    EXPECT_EQ(summary.InPlace, c.Compact ? 0u : 2u);
    EXPECT_EQ(summary.Moved, c.Compact ? 0u : 1u);
    EXPECT_EQ(summary.LaidOutAgain, c.Compact ? 3u : 0u);
    // A compact pack moves nothing to the end: it lays every entry out again.
    const std::vector<std::string> counts =
        c.Compact ? std::vector<std::string>{"1 entry unchanged", "3 changed", "2 added",
                                             "1 taken from the original"}
                  : std::vector<std::string>{"1 entry unchanged", "2 changed in place",
                                             "1 moved to the end", "2 added",
                                             "1 taken from the original"};
    EXPECT_EQ(gritwheel::EntryCountTexts(summary), counts);
    EXPECT_EQ(summary.Added, 2u);
    EXPECT_EQ(summary.FromOriginal, 1u);
    EXPECT_EQ(summary.BytesWritten, fs::file_size(packed));

    const Tree expected = {{"same.txt", "unchanged"},
                           {"equal.txt", "aaaa"},
                           {"smaller.txt", "bb"},
                           {"bigger.txt", "a much longer text than before"},
                           {"missing.txt", "kept as stored"},
                           {"new/added.txt", "added file"},
                           {"__Unknown/00C0FFEE", "typed new"}};
    const std::string again = UnpackBelow(packed, folder / "again", base);
    EXPECT_EQ(FilesBelow(again), expected);

    EXPECT_EQ(ReadFile(original), originalBytes);
    EXPECT_EQ(fs::last_write_time(original), stamp);

    const ArchiveImage image(packed);
    EXPECT_EQ(image.BigEndian(), c.BigEndian);
    const std::uint32_t sizeWord = image.StoredWords()[5];
    EXPECT_EQ(c.BigEndian ? SwapBytes32(sizeWord) : sizeWord, fs::file_size(packed));
    const ArchiveFacts facts = AnalyseArchive(image);
    EXPECT_EQ(facts.FifthWords.Meaning, FifthWordMeaning::Crc32);
    EXPECT_EQ(facts.Alignment % 16, 0u);
    if (c.Compact) {
        for (const DataGap& gap : facts.Gaps) {
            EXPECT_LT(gap.Size, facts.Alignment) << "only padding is left, at " << gap.Start;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Orders, Changes,
                         ::testing::Values(ChangeCase{false, false}, ChangeCase{true, false},
                                           ChangeCase{false, true}, ChangeCase{true, true}));

TEST(Changes, InPlaceKeepsEveryOtherByteAndMovedDataGoesAfterTheEnd) {
    const TempFolder folder;
    const std::string original = folder / "game.xpac";
    WriteLayout(original, Sample(false));
    const NameBase base = NameBaseOf(kNames);
    const std::string tree = UnpackBelow(original, folder / "out", base);
    WriteFile(tree + "/smaller.txt", "bb");
    WriteFile(tree + "/bigger.txt", "0123456789abcdefXYZ");
    Pack(original, tree, folder / "new.xpac", base);

    std::string expected = ReadFile(original);
    // Smaller in place: its first bytes only; the rest of its old range stays as it was.
    expected.replace(160, 2, "bb");
    // Bigger: at the first multiple of 16 after the end, which is 224 itself.
    expected += "0123456789abcdefXYZ";
    // Copies: the image holds the archive open, and Windows lets no one else read it meanwhile.
    const std::vector<XpacEntry> entries = ArchiveImage(folder / "new.xpac").Entries();
    XpacEntry smaller = entries[2];
    XpacEntry bigger = entries[3];
    EXPECT_EQ(smaller.DataOffset, 160u);
    EXPECT_EQ(smaller.DataSize, 2u);
    EXPECT_EQ(bigger.DataOffset, 224u);
    EXPECT_EQ(bigger.DataSize, 19u);
    // Records and the size word differ; everything behind the table is as computed.
    EXPECT_EQ(ReadFile(folder / "new.xpac").substr(124), expected.substr(124));
}

// Hears each count of written bytes.
class WrittenBytes : public PackProgress {
public:
    void Compared(std::uint32_t, std::uint32_t) override {}
    void Written(std::uint64_t done, std::uint64_t total) override {
        calls.emplace_back(done, total);
    }
    std::vector<std::pair<std::uint64_t, std::uint64_t>> calls;
};

// The progress counts the bytes the pack writes: the table, the original's bytes and the moved
// file, never the zeros before the moved file's aligned offset, which stay a hole.
TEST(Changes, TheProgressCountsTheBytesWrittenAndOnlyThose) {
    const TempFolder folder;
    const std::string original = folder / "game.xpac";
    // Six bytes behind the last data: the moved file goes at the next multiple of 16.
    ArchiveLayout layout = Sample(false);
    layout.Size = SizeOf(layout) + 6;
    layout.Filler = '.';
    WriteLayout(original, layout);
    const NameBase base = NameBaseOf(kNames);
    const std::string tree = UnpackBelow(original, folder / "out", base);
    WriteFile(tree + "/bigger.txt", "0123456789abcdefXYZ");
    WrittenBytes progress;
    PackArchive({original, tree, folder / "new.xpac"}, base, LibraryHash(), progress);
    const std::uint64_t originalSize = ReadFile(original).size();
    const std::uint64_t newSize = ReadFile(folder / "new.xpac").size();
    ASSERT_LT(originalSize + 19, newSize) << "the sample leaves no hole before the moved file";
    ASSERT_FALSE(progress.calls.empty());
    std::uint64_t before = 0;
    for (const auto& [done, total] : progress.calls) {
        EXPECT_EQ(total, originalSize + 19);
        EXPECT_GE(done, before);
        EXPECT_LE(done, total);
        before = done;
    }
    EXPECT_EQ(progress.calls.back().first, originalSize + 19);
}

// Nothing else in the tree changed, so leaving the stray file out must give a copy equal to the
// original byte for byte, with the file reported by its path within the tree.
TEST(Changes, FilesThatNameNoEntryAreLeftOutWithoutAdd) {
    const TempFolder folder;
    const std::string original = folder / "game.xpac";
    WriteLayout(original, Sample(false));
    const NameBase base = NameBaseOf(kNames);
    const std::string tree = UnpackBelow(original, folder / "out", base);
    WriteFile(tree + "/stray.txt", "not in the archive");
    const PackSummary summary = Pack(original, tree, folder / "new.xpac", base);
    EXPECT_EQ(summary.LeftOut, std::vector<std::string>{"stray.txt"});
    EXPECT_TRUE(SameFileBytes(original, folder / "new.xpac"));
}

// The tree here is the folder that holds both archives. `add` is on, so an archive taken for an
// ordinary file would be counted in `Added`; no entry has a file here, so the result must equal
// the original.
TEST(Changes, TheArchivesOfThePackInsideTheFolderAreNoNewEntries) {
    const TempFolder folder;
    const NameBase base = NameBaseOf(kNames);
    const std::string tree = folder / "game";
    fs::create_directories(tree);
    const std::string original = tree + "/game.xpac";
    WriteLayout(original, Sample(false));
    const std::string packed = tree + "/new.xpac";
    // Twice, so that the second pack finds the first one's archive in the folder.
    for (int run = 0; run < 2; ++run) {
        const PackSummary summary = Pack(original, tree, packed, base, true);
        EXPECT_EQ(summary.Added, 0u);
        EXPECT_TRUE(summary.LeftOut.empty());
        EXPECT_TRUE(SameFileBytes(original, packed));
    }
}

} // namespace

namespace {

// A range that another entry shares or overlaps is not the changed entry's to write over.
struct SharedRangeCase {
    std::string Name;
    XpacEntry Other; // b.txt, over a.txt's bytes
    // The one file rewritten as "XY", short enough to fit its old range in both cases.
    std::string Changed;
    Tree Expected;
};

// Written in place, "XY" would also change the other entry: in the second case a.txt would read
// "012345XY89". Unpacking the result shows that the neighbour kept its bytes.
TEST(Changes, AChangedFileThatFitsStillMovesWhenItsRangeIsShared) {
    const std::vector<SharedRangeCase> cases = {
        {"the same range",
         {PathHashOf("b.txt"), 84, 10, 10, 0},
         "a.txt",
         {{"a.txt", "XY"}, {"b.txt", "0123456789"}}},
        {"a range inside another",
         {PathHashOf("b.txt"), 90, 4, 4, 0},
         "b.txt",
         {{"a.txt", "0123456789"}, {"b.txt", "XY"}}},
    };
    for (const SharedRangeCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TempFolder folder;
        const std::string original = folder / "game.xpac";
        ArchiveLayout layout;
        layout.Entries = {Named("a.txt", 64, "0123456789"), {c.Other, ""}};
        // The offsets in the cases are 20 higher than the place meant: 84 becomes 64, the very
        // range of a.txt, and 90 becomes 70, its last four bytes "6789".
        layout.Entries[1].Record.DataOffset -= 20;
        WriteLayout(original, layout);
        const NameBase base = NameBaseOf({"a.txt", "b.txt"});
        const std::string tree = UnpackBelow(original, folder / "out", base);
        WriteFile(tree + "/" + c.Changed, "XY");
        const PackSummary summary = Pack(original, tree, folder / "new.xpac", base);
        EXPECT_EQ(summary.InPlace, 0u);
        EXPECT_EQ(summary.Moved, 1u);
        EXPECT_EQ(FilesBelow(UnpackBelow(folder / "new.xpac", folder / "again", base)), c.Expected);
    }
}

} // namespace
