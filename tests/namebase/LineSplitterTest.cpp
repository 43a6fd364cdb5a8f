/*
 * Pins down how raw list bytes become lines: CR LF, a lone CR and a lone LF each end a line, a
 * final break adds no further line, and the first NUL ends the text. One table of cases goes
 * through both SplitLines and SplitLinesInPlace, so the two must agree. The ReadListFile tests put
 * real files in a temporary folder and expect the same split, or an exception where the list
 * cannot be read whole.
 */
#include "namebase/LineSplitter.h"

#include "namebase/ListFile.h"
#include "platform/FileErrors.h"
#include "support/CoreFixture.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <new>

namespace gritwheel {
namespace {

using Lines = std::vector<std::string>;
using testing::SplitLines;

struct SplitCase {
    const char* label;
    std::string text;
    Lines lines;
};

void PrintTo(const SplitCase& c, std::ostream* out) {
    *out << c.label;
}

class SplitLinesTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitLinesTest, SplitsAsTheListReaderDoes) {
    EXPECT_EQ(SplitLines(GetParam().text), NameList(GetParam().lines));
    EXPECT_EQ(SplitLinesInPlace(GetParam().text), NameList(GetParam().lines));
}

using namespace std::string_literals;

// Cases with a NUL need the s suffix: a plain literal turned into a std::string stops at the first
// NUL, and the bytes to be ignored would not reach the splitter. Only CR followed by LF counts as
// one break. In "a\r\r\nb" the first CR ends "a", the CR LF ends an empty line and "b" is left,
// which makes three lines.
INSTANTIATE_TEST_SUITE_P(
    LineRules, SplitLinesTest,
    ::testing::Values(
        SplitCase{"empty text", "", {}},
        SplitCase{"final line without a break", "a/b.txt", {"a/b.txt"}},
        SplitCase{"CR LF", "one\r\ntwo\r\n", {"one", "two"}},
        SplitCase{"lone LF", "one\ntwo\n", {"one", "two"}},
        SplitCase{"lone CR", "one\rtwo\r", {"one", "two"}},
        SplitCase{"LF CR is two breaks", "one\n\rtwo", {"one", "", "two"}},
        SplitCase{"mixed breaks", "a\r\nb\nc\rd", {"a", "b", "c", "d"}},
        SplitCase{"one break at the end adds no line", "a\n", {"a"}},
        SplitCase{"two breaks at the end add one", "a\n\n", {"a", ""}},
        SplitCase{"two CR LF at the end add one", "a\r\n\r\n", {"a", ""}},
        SplitCase{"CR CR LF", "a\r\r\nb", {"a", "", "b"}}, SplitCase{"break alone", "\n", {""}},
        SplitCase{"CR alone", "\r", {""}},
        SplitCase{"empty line inside", "a\n\nb\n", {"a", "", "b"}},
        SplitCase{"blanks kept", " a \t\n\tb ", {" a \t", "\tb "}},
        SplitCase{"NUL ends the text", "a\nbc\0de\nf\n"s, {"a", "bc"}},
        SplitCase{"NUL at the start of a line adds none", "a\n\0b\n"s, {"a"}},
        SplitCase{"NUL at the very start", "\0a\nb"s, {}},
        SplitCase{"NUL after a break kept before it", "a\r\n\0"s, {"a"}},
        SplitCase{"bytes above 0x7F unchanged", "caf\xE9\n\xFF\xFE", {"caf\xE9", "\xFF\xFE"}},
        SplitCase{"no byte-order mark handling", "\xEF\xBB\xBFx", {"\xEF\xBB\xBFx"}}));

// Found by the unpack fuzzer (an input too short to hold a name list): an empty view without
// a data pointer went to memchr, which the sanitizer build stops at.
TEST(SplitLinesEdgeTest, ViewWithoutDataIsAnEmptyText) {
    EXPECT_EQ(SplitLines(std::string_view()), NameList{});
    EXPECT_EQ(SplitLines(std::string_view(nullptr, 0)), NameList{});
}

TEST(ReadListFileTest, ReadsRawBytesAndSplitsThem) {
    const testing::TempFolder folder;
    const std::string path = folder / "FileNames.list";
    testing::WriteFile(path, "data/menu.xml\r\ncars/a.bin\n\rlast\0ignored"s);
    EXPECT_EQ(ReadListFile(path), (NameList{"data/menu.xml", "cars/a.bin", "", "last"}));
}

TEST(ReadListFileTest, MissingFileNamesItsPath) {
    const testing::TempFolder folder;
    const std::string path = folder / "missing.list";
    EXPECT_THROW_TEXT(ReadListFile(path), CannotOpenFile,
                      "Cannot open file \"" + path + "\". " + SystemReason(testing::kNoSuchFile));
}

TEST(ReadListFileTest, ListLargerThanTheAddressSpaceIsOutOfMemoryNotCutShort) {
    if constexpr (sizeof(std::size_t) > 4) {
        GTEST_SKIP() << "a 64-bit size_t holds the size of any file";
    } else {
        // 4 GiB and four bytes: cut to 32 bits the size would be the four bytes alone.
        const testing::TempFolder folder;
        const std::string path = folder / "FileNames.list";
        // The size is 4294967300, and its low 32 bits are 4, just the length of "a\nb\n". A cut
        // size would therefore give a believable list of two lines. The file is sparse so that the
        // 4 GiB need not be written out, and the 1 is widened first because a 32-bit value cannot
        // be shifted by 32.
        testing::WriteSparseFile(path, (std::uint64_t{1} << 32) + 4, {{0, "a\nb\n"}});
        EXPECT_THROW(ReadListFile(path), std::bad_alloc);
    }
}

TEST(ReadListFileTest, FolderIsNotAList) {
    const testing::TempFolder folder;
    EXPECT_THROW(ReadListFile(folder.Path().string()), CannotOpenFile);
}

} // namespace
} // namespace gritwheel
