#include "namebase/NameBase.h"

#include "namebase/HashKeys.h"
#include "namebase/HexText.h"
#include "platform/FileErrors.h"
#include "platform/PathParts.h"
#include "support/CoreFixture.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <new>
#include <optional>
#include <random>
#include <unordered_map>

namespace gritwheel {
namespace {

using testing::LibraryHash;
using testing::NameBaseOf;
using testing::PathHashOf;
using testing::TempFolder;
using testing::WriteFile;

// Two list lines whose stand-in hashes are equal.
constexpr const char* kCollidingA = "data/f1332789.bin";
constexpr const char* kCollidingB = "data/f1529192.bin";

// What a search of the keys in line order answers: the first line with the hash.
std::unordered_map<PathHash, std::size_t> FirstLinesBySearch(const std::vector<PathHash>& hashes) {
    std::unordered_map<PathHash, std::size_t> first;
    for (std::size_t line = 0; line < hashes.size(); ++line) {
        first.emplace(hashes[line], line);
    }
    return first;
}

// distinctHashes is the size of the pool the records draw from, so it is an upper limit on the
// different hashes in the list. Where it exceeds the records, part of the pool is left over to
// test the answer for an absent hash: 1000 records can draw at most 1000 of 5000.
struct IndexCase {
    std::size_t records;
    std::uint32_t distinctHashes;
};

void PrintTo(const IndexCase& c, std::ostream* out) {
    *out << c.records << " records of " << c.distinctHashes << " hashes";
}

class HashKeysIndexTest : public ::testing::TestWithParam<IndexCase> {};

TEST_P(HashKeysIndexTest, AnswersAsASearchInLineOrder) {
    const IndexCase c = GetParam();
    // Seeded from the case alone, so a failure comes back with the same hashes on the next run.
    std::mt19937 random(static_cast<unsigned>(c.records * 31 + c.distinctHashes));
    std::vector<PathHash> pool;
    for (std::uint32_t i = 0; i < c.distinctHashes; ++i) {
        // Hashes that differ only in their high or low bits, and 0, must not get mixed up.
        switch (i % 3) {
        case 0:
            // Only the low 12 bits of i survive the shift: 3 gives 0x00300000, and 12288 gives 0
            // again. Repeats in a large pool do no harm, since the reference is built from the
            // same drawn hashes.
            pool.push_back(i << 20);
            break;
        case 1:
            pool.push_back(i);
            break;
        default:
            pool.push_back(static_cast<PathHash>(random()));
        }
    }
    std::vector<PathHash> hashes;
    for (std::size_t line = 0; line < c.records; ++line) {
        // The pool must not be empty once there are records, or the remainder would divide by
        // zero.
        hashes.push_back(pool[random() % pool.size()]);
    }
    const HashKeys built(hashes);
    // Asks for the whole pool, drawn or not, and then for 200 further hashes. One of those may hit
    // a line by chance, which is fine because the expected answer comes from the reference.
    std::vector<PathHash> asked = pool;
    for (int i = 0; i < 200; ++i) {
        asked.push_back(static_cast<PathHash>(random()));
    }
    const auto reference = FirstLinesBySearch(hashes);
    EXPECT_EQ(built.RecordCount(), c.records);
    EXPECT_EQ(built.Empty(), c.records == 0);
    for (const PathHash hash : asked) {
        const auto found = reference.find(hash);
        const std::optional<std::size_t> expected =
            found == reference.end() ? std::nullopt : std::optional(found->second);
        // Stops at the first wrong answer, as a broken index could otherwise report many
        // thousands.
        ASSERT_EQ(built.FirstLine(hash), expected) << hash;
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, HashKeysIndexTest,
                         ::testing::Values(IndexCase{0, 5}, IndexCase{1, 1}, IndexCase{16, 40},
                                           IndexCase{17, 40}, IndexCase{1000, 300},
                                           IndexCase{1000, 5000}, IndexCase{100000, 60000},
                                           IndexCase{100000, 200000}));

TEST(HashKeysTest, DefaultIndexIsEmpty) {
    const HashKeys keys;
    EXPECT_TRUE(keys.Empty());
    EXPECT_EQ(keys.RecordCount(), 0u);
    EXPECT_EQ(keys.FirstLine(0), std::nullopt);
}

TEST(BuildHashKeysTest, HashesEveryLineIncludingTheLastAsDotBackslashPlusLine) {
    std::vector<std::string> hashed;
    const HashRoutine record = [&](const std::string& text) {
        hashed.push_back(text);
        return static_cast<PathHash>(hashed.size() * 7);
    };
    int eventsRun = 0;
    const NameList lines{"data/menu.xml", "", " spaced ", "last/line"};
    const HashKeys keys = BuildHashKeys(lines, record, [&] { ++eventsRun; });
    EXPECT_EQ(hashed,
              (std::vector<std::string>{".\\data/menu.xml", ".\\", ".\\ spaced ", ".\\last/line"}));
    EXPECT_EQ(keys.RecordCount(), 4u);
    EXPECT_EQ(eventsRun, 4);
    for (std::size_t line = 0; line < lines.size(); ++line) {
        EXPECT_EQ(keys.FirstLine(static_cast<PathHash>((line + 1) * 7)), line);
    }
}

TEST(BuildHashKeysTest, FirstLineWinsForEqualHashesOfAnyRoutine) {
    // A routine under which texts of equal length collide.
    const HashRoutine byLength = [](const std::string& text) {
        return static_cast<PathHash>(text.size());
    };
    NameBase base;
    base.Lines = {"ab", "xyz", "cd", "uvw", "e"};
    base.Keys = BuildHashKeys(base.Lines, byLength, [] {});
    EXPECT_EQ(base.Keys.RecordCount(), 5u);
    EXPECT_EQ(ResolveEntryName(base, 4), "ab");
    EXPECT_EQ(ResolveEntryName(base, 5), "xyz");
    EXPECT_EQ(ResolveEntryName(base, 3), "e");
}

TEST(ResolveEntryNameTest, FirstLineWinsForARealCollisionOfTheStandInRoutine) {
    // Without a true collision the checks below would show nothing about which line wins, so the
    // test ends here if the two hashes differ.
    ASSERT_EQ(PathHashOf(kCollidingA), PathHashOf(kCollidingB));
    const PathHash shared = PathHashOf(kCollidingA);
    EXPECT_EQ(ResolveEntryName(NameBaseOf({"other", kCollidingA, kCollidingB}), shared),
              kCollidingA);
    // The same pair in the other order: the position in the list decides, not the text.
    EXPECT_EQ(ResolveEntryName(NameBaseOf({kCollidingB, "other", kCollidingA}), shared),
              kCollidingB);
}

TEST(ResolveEntryNameTest, EveryLineResolvesToItselfWithItsBlanks) {
    const std::vector<std::string> lines{"data/menu.xml", " lead",        "trail ", "",
                                         "x154",          "the/last/line"};
    // The empty line is a record too and must resolve to an empty name, not to an unknown one.
    const NameBase base = NameBaseOf(lines);
    EXPECT_EQ(base.Keys.RecordCount(), lines.size());
    for (const auto& line : lines) {
        EXPECT_EQ(ResolveEntryName(base, PathHashOf(line)), line) << '"' << line << '"';
    }
    // Trimmed forms are other texts.
    EXPECT_EQ(ResolveEntryName(base, PathHashOf("lead")), UnknownEntryName(PathHashOf("lead")));
    EXPECT_EQ(ResolveEntryName(base, PathHashOf("trail")), UnknownEntryName(PathHashOf("trail")));
}

TEST(ResolveEntryNameTest, UnknownHashGetsEightUpperCaseDigits) {
    const struct {
        PathHash hash;
        const char* name;
    } cases[] = {{0, "__Unknown/00000000"},
                 {0xABC, "__Unknown/00000ABC"},
                 {0x008A56D5, "__Unknown/008A56D5"},
                 {0x0FFFFFFF, "__Unknown/0FFFFFFF"},
                 {0xDEADBEEF, "__Unknown/DEADBEEF"}};
    // A base without lines and one whose lines have other hashes must give the same name for a
    // miss.
    const NameBase empty;
    const NameBase lacking = NameBaseOf({"data/menu.xml", "cars/a.bin"});
    for (const auto& c : cases) {
        EXPECT_EQ(ResolveEntryName(empty, c.hash), c.name);
        EXPECT_EQ(ResolveEntryName(lacking, c.hash), c.name);
    }
}

class LoadNameBaseTest : public ::testing::Test {
protected:
    std::size_t Load(NameBase& base) {
        return LoadNameBase(base, listPath, LibraryHash(), [this] { ++eventsRun; });
    }

    TempFolder folder;
    // Built from folder, so folder has to stay declared above it: members are initialised in the
    // order of their declaration. The Projects folder itself is not created here. Tests that write
    // a list create it first, and the missing-list test relies on its absence for the reason it
    // expects.
    std::string listPath = ListFilePathIn(folder.Path().string() + kPathSeparator);
    int eventsRun = 0;
};

TEST_F(LoadNameBaseTest, ListSitsInTheProjectsFolder) {
    EXPECT_EQ(listPath, folder / "Projects/FileNames.list");
}

TEST_F(LoadNameBaseTest, CountsEveryLineAsARecord) {
    std::filesystem::create_directory(folder.Path() / "Projects");
    // A break ends a line and does not start one: "a\n\nb\n\n" holds "a", an empty line, "b" and
    // another empty line, which makes 4.
    const struct {
        const char* text;
        std::size_t records;
    } cases[] = {{"", 0}, {"one", 1}, {"one\n", 1}, {"a\r\nb\r\nlast", 3}, {"a\n\nb\n\n", 4}};
    for (const auto& c : cases) {
        WriteFile(listPath, c.text);
        NameBase base;
        // The counter belongs to the fixture and would otherwise carry over from the case before.
        eventsRun = 0;
        EXPECT_EQ(Load(base), c.records) << c.text;
        EXPECT_EQ(base.Lines.size(), c.records);
        // A lower limit only: the load may run the callback more often than once a record.
        EXPECT_GE(eventsRun, static_cast<int>(c.records));
    }
    WriteFile(listPath, "first\nlast");
    NameBase base;
    Load(base);
    EXPECT_EQ(ResolveEntryName(base, PathHashOf("last")), "last");
}

TEST_F(LoadNameBaseTest, MissingListEmptiesTheBaseAndNamesThePath) {
    // Starts with lines in it, since a base that was empty before could not show that the failed
    // load cleared it.
    NameBase base = NameBaseOf({"data/menu.xml", "cars/a.bin"});
    EXPECT_THROW_TEXT(Load(base), CannotOpenFile,
                      "Cannot open file \"" + listPath + "\". " +
                          SystemReason(testing::kNoSuchFolder));
    EXPECT_TRUE(base.Lines.empty());
    EXPECT_TRUE(base.Keys.Empty());
    EXPECT_EQ(ResolveEntryName(base, PathHashOf("data/menu.xml")),
              UnknownEntryName(PathHashOf("data/menu.xml")));
}

TEST_F(LoadNameBaseTest, ABuildThatFailsEmptiesTheBaseAsAFailedReadDoes) {
    std::filesystem::create_directory(folder.Path() / "Projects");
    WriteFile(listPath, "new/a\nnew/b\n");
    NameBase base = NameBaseOf({"data/menu.xml"});
    int hashed = 0;
    // The list is readable and its first line gets a hash before the throw, so the failure falls
    // in the middle of the build. Neither the old line nor a part of the new list may be left
    // behind.
    const HashRoutine failsOnTheSecondLine = [&](const std::string&) -> PathHash {
        if (++hashed == 2) {
            throw std::bad_alloc();
        }
        return 1;
    };
    EXPECT_THROW(LoadNameBase(base, listPath, failsOnTheSecondLine, [] {}), std::bad_alloc);
    EXPECT_TRUE(base.Lines.empty());
    EXPECT_TRUE(base.Keys.Empty());
}

TEST_F(LoadNameBaseTest, ReloadReplacesListAndKeysTogether) {
    std::filesystem::create_directory(folder.Path() / "Projects");
    NameBase base;
    WriteFile(listPath, "old/name\n");
    Load(base);
    WriteFile(listPath, "new/name\n");
    // A count of 1 shows that the new list took the old one's place; adding to it would give 2.
    EXPECT_EQ(Load(base), 1u);
    EXPECT_EQ(ResolveEntryName(base, PathHashOf("new/name")), "new/name");
    EXPECT_EQ(ResolveEntryName(base, PathHashOf("old/name")),
              UnknownEntryName(PathHashOf("old/name")));
}

struct ListsCase {
    const char* Label;
    std::vector<std::string> Texts; // one list file each, in the order given
    std::vector<std::string> Lines; // the joined base
};

void PrintTo(const ListsCase& c, std::ostream* out) {
    *out << c.Label;
}

class LoadNameListsTest : public ::testing::TestWithParam<ListsCase> {};

// Each list keeps its own lines: a last line without a break is not glued to the next list's
// first one, and an empty list adds nothing.
TEST_P(LoadNameListsTest, ReadsTheListsOneAfterTheOtherAsOneList) {
    TempFolder folder;
    std::vector<std::string> paths;
    for (const std::string& text : GetParam().Texts) {
        paths.push_back(folder / ("list" + std::to_string(paths.size())));
        WriteFile(paths.back(), text);
    }
    NameBase base;
    EXPECT_EQ(LoadNameLists(base, paths, LibraryHash(), [] {}), GetParam().Lines.size());
    EXPECT_EQ(base.Lines, NameList(GetParam().Lines));
    for (const std::string& line : GetParam().Lines) {
        EXPECT_EQ(ResolveEntryName(base, PathHashOf(line)), line);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lists, LoadNameListsTest,
    ::testing::Values(
        ListsCase{"one list", {"a\nb\n"}, {"a", "b"}},
        ListsCase{"two lists", {"a\nb\n", "c\r\nd"}, {"a", "b", "c", "d"}},
        ListsCase{"no break before the next list", {"a", "b"}, {"a", "b"}},
        ListsCase{"empty lists between", {"", "a\n", "", "b\n", ""}, {"a", "b"}},
        ListsCase{"a NUL ends only its own list", {std::string("a\0x\n", 4), "b"}, {"a", "b"}}),
    [](const auto& row) { return "case" + std::to_string(row.index); });

TEST(LoadNameListsTest, AHashTwoListsNameTakesTheEarlierListsLine) {
    ASSERT_EQ(PathHashOf(kCollidingA), PathHashOf(kCollidingB));
    TempFolder folder;
    WriteFile(folder / "a.list", std::string(kCollidingA) + "\n");
    WriteFile(folder / "b.list", std::string(kCollidingB) + "\nother\n");
    for (const auto& [paths, named] : {std::pair<std::vector<std::string>, std::string>{
                                           {folder / "a.list", folder / "b.list"}, kCollidingA},
                                       {{folder / "b.list", folder / "a.list"}, kCollidingB}}) {
        NameBase base;
        EXPECT_EQ(LoadNameLists(base, paths, LibraryHash(), [] {}), 3u);
        EXPECT_EQ(ResolveEntryName(base, PathHashOf(kCollidingA)), named);
        EXPECT_EQ(ResolveEntryName(base, PathHashOf("other")), "other");
    }
}

TEST(LoadNameListsTest, AListThatCannotBeReadEmptiesTheBaseAndNamesItself) {
    TempFolder folder;
    WriteFile(folder / "a.list", "a\n");
    const std::string missing = folder / "none.list";
    NameBase base = NameBaseOf({"data/menu.xml"});
    EXPECT_THROW_TEXT(
        LoadNameLists(base, {folder / "a.list", missing}, LibraryHash(), [] {}), CannotOpenFile,
        "Cannot open file \"" + missing + "\". " + SystemReason(testing::kNoSuchFile));
    EXPECT_TRUE(base.Lines.empty());
    EXPECT_TRUE(base.Keys.Empty());
}

TEST(HashCalculatorTextTest, ShowsTheBasesHashOrNothingForAnEmptyText) {
    const NameBase base = NameBaseOf({"data/menu.xml", "x154", " spaced "});
    const struct {
        std::string text;
        std::string shown;
    } cases[] = {
        {"", ""},
        {"data/menu.xml", "9A470990"},
        // Below 2^28: leading zeros stay.
        {"x154", "008A56D5"},
        {" spaced ", HexText8(PathHashOf(" spaced "))},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HashCalculatorText(LibraryHash(), c.text), c.shown) << c.text;
        // The empty text is left out because it shows nothing, and stoul throws when there are no
        // digits to read. An unsigned conversion is needed for values such as 9A470990, which do
        // not fit a signed 32-bit integer.
        if (!c.text.empty()) {
            // The calculator's value is the one under which the base finds the line.
            EXPECT_EQ(
                ResolveEntryName(base, static_cast<PathHash>(std::stoul(c.shown, nullptr, 16))),
                c.text);
        }
    }
    // Blanks are part of the text, so the calculator must not trim its input before hashing.
    EXPECT_NE(HashCalculatorText(LibraryHash(), " spaced "),
              HashCalculatorText(LibraryHash(), "spaced"));
}

TEST(HashCalculatorTextTest, DigitsAreUpperCase) {
    const HashRoutine fixed = [](const std::string&) { return PathHash{0xABCDEF01}; };
    EXPECT_EQ(HashCalculatorText(fixed, "x"), "ABCDEF01");
    // The routine would return ABCDEF01 for this text as well, so the empty result has to come
    // from the calculator's own handling of an empty text.
    EXPECT_EQ(HashCalculatorText(fixed, ""), "");
}

} // namespace
} // namespace gritwheel
