// Path-like strings found in bytes, as 8-bit text and as UTF-16LE.
#include "recovery/StringHarvester.h"

#include "support/FileContents.h"

#include <gtest/gtest.h>

namespace gritwheel {
namespace {

using testing::Utf16;

// Runs bytes through a StringHarvester and returns the strings it reports, sorted. The table cases
// are harvested twice, once in a single feed and once in pieces of 1 to 7 bytes, and must give the
// same strings both times. A piece of 0 stands for the single feed. The harvester keeps state
// between feeds, so Finish must come last to close a string that runs up to the end of the bytes.
std::vector<std::string> Harvest(const std::string& bytes, std::size_t piece = 0) {
    std::vector<std::string> found;
    StringHarvester harvester([&](std::string_view text) { found.emplace_back(text); });
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    if (piece == 0) {
        harvester.Feed(data, bytes.size());
    } else {
        for (std::size_t at = 0; at < bytes.size(); at += piece) {
            harvester.Feed(data + at, std::min(piece, bytes.size() - at));
        }
    }
    harvester.Finish();
    // 8-bit and UTF-16 strings can be reported in another order than they lie in the bytes, so the
    // expected lists are kept sorted as well.
    std::sort(found.begin(), found.end());
    return found;
}

struct HarvestCase {
    const char* Label;
    std::string Bytes;
    std::vector<std::string> Expected; // sorted
};

void PrintTo(const HarvestCase& row, std::ostream* out) {
    *out << row.Label;
}

class StringHarvesterTest : public ::testing::TestWithParam<HarvestCase> {};

TEST_P(StringHarvesterTest, FindsWhatLooksLikeAPath) {
    EXPECT_EQ(Harvest(GetParam().Bytes), GetParam().Expected) << GetParam().Label;
}

TEST_P(StringHarvesterTest, FindsTheSameWhereverTheBytesAreCut) {
    // The odd sizes also cut between the two bytes of a UTF-16 unit.
    for (std::size_t piece = 1; piece <= 7; ++piece) {
        EXPECT_EQ(Harvest(GetParam().Bytes, piece), GetParam().Expected)
            << GetParam().Label << ", pieces of " << piece;
    }
}

// A letter is needed as well as a dot or separator: "a.b" passes while "12.5" and "3/4" do not.
// The limit is 255 characters: 251 + 4 is kept, while 252 + 4 is dropped, not shortened, and the
// "x.y" after it is still found. The "\x01" before "c/d.txt" is a string of its own because the c
// would otherwise be read as part of the hex escape.
INSTANTIATE_TEST_SUITE_P(
    Texts, StringHarvesterTest,
    ::testing::Values(
        HarvestCase{"script line",
                    "load \"data/cars/roadster.dds\"; speed=12\n",
                    {"data/cars/roadster.dds"}},
        HarvestCase{
            "backslashes and a leading dot", "path=.\\data\\menu.xml,x", {".\\data\\menu.xml"}},
        HarvestCase{"in binary noise",
                    std::string("\x01\x02sound/gravel.wav\0\xFF\xFEtex.dds\x80", 29),
                    {"sound/gravel.wav", "tex.dds"}},
        HarvestCase{"words without a dot or separator are left", "hello world 12.5 a.b", {"a.b"}},
        HarvestCase{"numbers alone are not paths", "1.25 3/4 00.00", {}},
        HarvestCase{"utf-16le at an even position",
                    Utf16("music/theme.ogg") + "\x01\x02",
                    {"music/theme.ogg"}},
        HarvestCase{"utf-16le at an odd position",
                    "\x07" + Utf16("ui\\font.png") + "\x01",
                    {"ui\\font.png"}},
        HarvestCase{"utf-16le and 8-bit side by side",
                    Utf16("a/b.txt") + std::string("\x01", 1) + "c/d.txt",
                    {"a/b.txt", "c/d.txt"}},
        HarvestCase{"a run as long as allowed",
                    std::string(251, 'a') + ".dds",
                    {std::string(251, 'a') + ".dds"}},
        HarvestCase{"a longer run is dropped whole", std::string(252, 'a') + ".dds x.y", {"x.y"}},
        HarvestCase{"empty", "", {}}),
    [](const auto& row) { return "case" + std::to_string(row.index); });

TEST(StringHarvesterTest, StreamsDoNotRunIntoEachOtherAcrossFinish) {
    std::vector<std::string> found;
    StringHarvester harvester([&](std::string_view text) { found.emplace_back(text); });
    const std::string first = "data/a";
    const std::string second = "xyz";
    harvester.Feed(reinterpret_cast<const unsigned char*>(first.data()), first.size());
    // Finish ends "data/a" here. Without it the next feed would carry on the same run and report
    // "data/axyz".
    harvester.Finish();
    harvester.Feed(reinterpret_cast<const unsigned char*>(second.data()), second.size());
    harvester.Finish();
    // "xyz" has no dot or separator, so the second stream adds nothing. The same harvester can be
    // fed again after Finish.
    EXPECT_EQ(found, (std::vector<std::string>{"data/a"}));
}

} // namespace
} // namespace gritwheel
