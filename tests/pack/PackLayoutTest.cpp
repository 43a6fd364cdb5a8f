// What pack rewrites of the layout and what it keeps: header words, added names, and bytes of
// entries that lie inside the table.
#include "PackFixture.h"
#include "pack/ArchiveFacts.h"
#include "pack/ArchiveImage.h"
#include "pack/PackErrors.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

using namespace gritwheel;
using namespace gritwheel::testing;
namespace fs = std::filesystem;

PlacedEntry Named(const std::string& name, std::uint32_t offset, const std::string& data) {
    const auto size = static_cast<std::uint32_t>(data.size());
    return {{PathHashOf(name), offset, size, size, 0}, data};
}

bool Mentions(const std::vector<std::string>& texts, const std::string& part) {
    return std::any_of(texts.begin(), texts.end(),
                       [&](const std::string& text) { return text.find(part) != text.npos; });
}

std::size_t Mentioning(const std::vector<std::string>& texts, const std::string& part) {
    return static_cast<std::size_t>(std::count_if(
        texts.begin(), texts.end(), [&](const auto& t) { return t.find(part) != t.npos; }));
}

// Three entries one after the other behind the table (84 bytes: 60 of records), and header words
// that hold the table's size (3), the table's end and the data start (5), and the file size (6).
ArchiveLayout WordsSample() {
    ArchiveLayout layout;
    layout.Entries = {Named("a.txt", 84, "aaaa"), Named("b.txt", 88, "bbbb"),
                      Named("c.txt", 92, "cccc")};
    layout.Header.ThirdWord = 60;
    layout.Header.FifthWord = 84;
    layout.Header.SixthWord = 96;
    return layout;
}

TEST(HeaderWords, OnlyTheFileSizeWordIsRewrittenWhenTheTableGrows) {
    const TempFolder folder;
    const std::string original = folder / "game.xpac";
    WriteLayout(original, WordsSample());
    const NameBase base = NameBaseOf({"a.txt", "b.txt", "c.txt"});
    const std::string tree = UnpackBelow(original, folder / "out", base);
    WriteFile(tree + "/added.txt", "added");
    const std::string packed = folder / "new.xpac";
    const PackSummary summary = Pack(original, tree, packed, base, true);

    const ArchiveImage image(packed);
    ASSERT_EQ(image.Entries().size(), 4u);
    EXPECT_EQ(image.StoredWords()[2], 60u) << "the words equal to a small quantity stay";
    EXPECT_EQ(image.StoredWords()[4], 84u);
    EXPECT_EQ(image.StoredWords()[5], fs::file_size(packed));
    EXPECT_EQ(Mentioning(summary.Updated, "header word"), 1u);
    EXPECT_TRUE(Mentions(summary.Updated, "header word 6 (the file size)"));
    EXPECT_EQ(Mentioning(summary.Kept, "header word 5 "), 1u);
    EXPECT_TRUE(Mentions(summary.Kept, "header word 5 (54000000 as stored, equal to the table's "
                                       "end and the data start)"))
        << ::testing::PrintToString(summary.Kept);
    EXPECT_TRUE(Mentions(summary.Kept, "header word 3 (3C000000 as stored, equal to the table's "
                                       "size)"));
    EXPECT_FALSE(Mentions(summary.Kept, "header word 6"));
}

TEST(HeaderWords, AFileSizeThatIsAnotherQuantityTooProvesNothing) {
    // No entry holds data: the file ends with the table, so a word of 64 may be either.
    const TempFolder folder;
    const std::string original = folder / "game.xpac";
    ArchiveLayout layout;
    layout.Entries = {Named("a.txt", 64, ""), Named("b.txt", 64, "")};
    layout.Header.SixthWord = 64;
    WriteLayout(original, layout);
    const NameBase base = NameBaseOf({"a.txt", "b.txt"});
    const std::string tree = UnpackBelow(original, folder / "out", base);
    WriteFile(tree + "/added.txt", "added");
    const std::string packed = folder / "new.xpac";
    const PackSummary summary = Pack(original, tree, packed, base, true);

    const ArchiveImage image(packed);
    EXPECT_EQ(image.StoredWords()[5], 64u);
    EXPECT_FALSE(Mentions(summary.Updated, "header word"));
    EXPECT_TRUE(Mentions(summary.Kept, "header word 6 (40000000 as stored, equal to the file size "
                                       "and the table's end)"))
        << ::testing::PrintToString(summary.Kept);
}

} // namespace

namespace {

// table.bin's range is a.txt's record inside the table (bytes 24 to 43); b.txt lies behind it.
ArchiveLayout InsideTableSample() {
    ArchiveLayout layout;
    layout.Entries = {Named("a.txt", 84, "aaaa"),
                      {{PathHashOf("table.bin"), 24, 20, 20, 0}, ""},
                      Named("b.txt", 88, "bbbb")};
    return layout;
}

struct InsideTableCase {
    std::string Name;
    std::string Changed; // the file changed, to "longer than before"
    bool Compact = false;
    std::string Refusal; // empty: the pack goes on and table.bin keeps its bytes
};

void PrintTo(const InsideTableCase& c, std::ostream* out) {
    *out << c.Name;
}

class InsideTable : public ::testing::TestWithParam<InsideTableCase> {};

TEST_P(InsideTable, AnUntouchedEntryKeepsItsBytesOrThePackIsRefused) {
    const InsideTableCase& c = GetParam();
    const TempFolder folder;
    const std::string original = folder / "game.xpac";
    WriteLayout(original, InsideTableSample());
    const NameBase base = NameBaseOf({"a.txt", "table.bin", "b.txt"});
    const std::string tree = UnpackBelow(original, folder / "out", base);
    const std::string tableBytes = ReadFile(tree + "/table.bin");
    WriteFile(tree + "/" + c.Changed, "longer than before");
    const std::string packed = folder / "new.xpac";
    if (!c.Refusal.empty()) {
        EXPECT_TRUE(
            Holds(ThrownText<PackRefusal>([&] { Pack(original, tree, packed, base); }), c.Refusal));
        EXPECT_FALSE(fs::exists(packed));
        return;
    }
    Pack(original, tree, packed, base, false, c.Compact);
    const std::string again = UnpackBelow(packed, folder / "again", base);
    EXPECT_EQ(ReadFile(again + "/table.bin"), tableBytes);
    EXPECT_EQ(ReadFile(again + "/" + c.Changed), "longer than before");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InsideTable,
    ::testing::Values(
        InsideTableCase{"a changed record under the entry", "a.txt", false,
                        "The data of entry 2 of 3 \"table.bin\" (bytes 24 to 43) lies inside the "
                        "header or the table, and this pack changes those bytes; --compact keeps "
                        "them"},
        InsideTableCase{"a changed record under the entry, laid out again", "a.txt", true, ""},
        InsideTableCase{"a changed record beside the entry", "b.txt", false, ""}));

TEST(InsideTable, InfoNamesTheEntriesWhoseDataLiesInTheTable) {
    const TempFolder folder;
    WriteLayout(folder / "game.xpac", InsideTableSample());
    const ArchiveImage image(folder / "game.xpac");
    const ArchiveFacts facts = AnalyseArchive(image);
    EXPECT_EQ(facts.InsideTable, std::vector<std::uint32_t>{2});
}

} // namespace

namespace {

// An added file is hashed with the separator the name list writes between folders.
struct SeparatorCase {
    std::string Name;
    std::vector<std::string> Lines; // the list, its entries' names all of them
    std::string HashedAs;           // the added file's path as hashed
    std::string Told;               // a part of what the summary says
};

void PrintTo(const SeparatorCase& c, std::ostream* out) {
    *out << c.Name;
}

class AddedNames : public ::testing::TestWithParam<SeparatorCase> {};

TEST_P(AddedNames, AreHashedWithTheSeparatorOfTheList) {
    const SeparatorCase& c = GetParam();
    const TempFolder folder;
    const std::string original = folder / "game.xpac";
    ArchiveLayout layout;
    std::uint32_t offset = 24 + 20 * static_cast<std::uint32_t>(c.Lines.size());
    for (const std::string& line : c.Lines) {
        layout.Entries.push_back(Named(line, offset, "data"));
        offset += 4;
    }
    WriteLayout(original, layout);
    const NameBase base = NameBaseOf(c.Lines);
    const std::string tree = UnpackBelow(original, folder / "out", base);
    fs::create_directories(tree + "/graphics/big");
    WriteFile(tree + "/graphics/big/added.png", "added");
    const std::string packed = folder / "new.xpac";
    const PackSummary summary = Pack(original, tree, packed, base, true);

    const ArchiveImage image(packed);
    ASSERT_EQ(image.Entries().size(), c.Lines.size() + 1);
    EXPECT_EQ(image.Entries().back().NameHash, PathHashOf(c.HashedAs));
    EXPECT_TRUE(Holds(summary.AddedHashing, c.Told));
}

INSTANTIATE_TEST_SUITE_P(
    Lists, AddedNames,
    ::testing::Values(
        SeparatorCase{"backslashes",
                      {"sound\\x.wav", "sound\\music\\y.ogg", "readme.txt"},
                      "graphics\\big\\added.png",
                      "1 added file hashed as \".\\\" and the path with \"\\\" between "
                      "folders, as 2 of the name list's 2 lines with folders write it"},
        SeparatorCase{"slashes",
                      {"sound/x.wav", "readme.txt"},
                      "graphics/big/added.png",
                      "with \"/\" between folders, as 1 of the name list's 1 line with folders"},
        SeparatorCase{"more backslashes than slashes",
                      {"a\\x.wav", "b\\y.wav", "c/z.wav"},
                      "graphics\\big\\added.png",
                      "with \"\\\" between folders, as 2 of the name list's 3 lines with folders"},
        SeparatorCase{"as many of each",
                      {"a\\x.wav", "c/z.wav"},
                      "graphics/big/added.png",
                      "with \"/\" between folders, as 1 of the name list's 2 lines with folders"},
        SeparatorCase{"no folders",
                      {"readme.txt"},
                      "graphics/big/added.png",
                      "with \"/\" between folders, since no line of the name list has folders"}));

} // namespace

namespace {

TEST(InsideTable, AnEntryOverTheHeaderKeepsItsBytesWhenTheFileSizeWordWouldChange) {
    // head.bin is the header itself, whose sixth word holds the file size; a.txt grows, so the
    // file grows and that word would change under head.bin.
    const TempFolder folder;
    const std::string original = folder / "game.xpac";
    ArchiveLayout layout;
    layout.Entries = {{{PathHashOf("head.bin"), 0, 24, 24, 0}, ""}, Named("a.txt", 64, "aaaa")};
    layout.Header.SixthWord = 68;
    WriteLayout(original, layout);
    const NameBase base = NameBaseOf({"head.bin", "a.txt"});
    const std::string tree = UnpackBelow(original, folder / "out", base);
    WriteFile(tree + "/a.txt", "longer than before");
    EXPECT_TRUE(
        Holds(ThrownText<PackRefusal>([&] { Pack(original, tree, folder / "new.xpac", base); }),
              "The data of entry 1 of 2 \"head.bin\" (bytes 0 to 23) lies inside the header"));
    EXPECT_FALSE(fs::exists(folder / "new.xpac"));
    // Without the growth nothing under it changes.
    WriteFile(tree + "/a.txt", "AAAA");
    Pack(original, tree, folder / "new.xpac", base);
    EXPECT_EQ(ReadFile(UnpackBelow(folder / "new.xpac", folder / "again", base) + "/head.bin"),
              ReadFile(tree + "/head.bin"));
}

} // namespace

namespace {

TEST(SharedNames, AChangedFileOfSeveralEntriesMovesThemAllInTheOrderOfTheirFirstEntries) {
    // a.txt twice, around b.txt; unpack leaves a.txt's second range in the file.
    const TempFolder folder;
    const std::string original = folder / "game.xpac";
    ArchiveLayout layout;
    layout.Entries = {Named("a.txt", 84, "first"), Named("b.txt", 89, "bbbb"),
                      Named("a.txt", 93, "second")};
    WriteLayout(original, layout);
    const NameBase base = NameBaseOf({"a.txt", "b.txt"});
    const std::string tree = UnpackBelow(original, folder / "out", base);
    ASSERT_EQ(ReadFile(tree + "/a.txt"), "second");
    WriteFile(tree + "/a.txt", "a longer a");
    WriteFile(tree + "/b.txt", "a longer b");
    const PackSummary summary = Pack(original, tree, folder / "new.xpac", base);
    EXPECT_EQ(summary.Moved, 3u);

    // A copy: the image holds the archive open, and Windows lets no one else read it meanwhile.
    const std::vector<XpacEntry> entries = ArchiveImage(folder / "new.xpac").Entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].DataOffset, 99u) << "a.txt, first in the table, goes first";
    EXPECT_EQ(entries[2].DataOffset, 99u);
    EXPECT_EQ(entries[0].DataSize, 10u);
    EXPECT_EQ(entries[1].DataOffset, 109u);
    EXPECT_EQ(ReadFile(folder / "new.xpac").substr(99), "a longer aa longer b");
}

} // namespace
