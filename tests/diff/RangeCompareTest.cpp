/*
 * Checks that SameRanges gives one answer for each pair of ranges, in the order of the pairs, and
 * that the answers do not change with piece size or worker count. The tests build bytes with
 * Pattern, change chosen places with Flip, and pass both strings to the fixture's Compare, which
 * writes them to files and compares those. The last test expects an error when a range runs past
 * the end of either file.
 */
#include "diff/RangeCompare.h"

#include "platform/FileErrors.h"
#include "platform/InputFile.h"
#include "support/CoreFixture.h"

#include <gtest/gtest.h>
#include <optional>

namespace {

using gritwheel::CompareSharing;
using gritwheel::InputFile;
using gritwheel::RangePair;
using gritwheel::SameRanges;
using gritwheel::testing::TempFolder;
using gritwheel::testing::ThrownText;
using gritwheel::testing::WriteFile;

// The bytes repeat after 251 places and not sooner, so a range read from an offset that is wrong
// by less than 251 differs at its first byte.
std::string Pattern(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>((i * 7 + 3) % 251);
    }
    return bytes;
}

// Inverting the lowest bit is sure to change the byte, but a second flip at the same place would
// undo the first.
void Flip(std::string& bytes, std::size_t at) {
    bytes[at] = static_cast<char>(bytes[at] ^ 1);
}

// Small pieces cut the ranges at every kind of place; the results must not depend on how they
// are shared out.
const std::vector<CompareSharing> kSharings = {
    {1, 1}, {1, 3}, {63, 2}, {64, 1}, {64, 3}, {100, 3}, {100, 8}, {std::uint64_t{8} << 20, 3},
};

std::string SharingText(const CompareSharing& sharing) {
    return std::to_string(sharing.PieceBytes) + " bytes a piece, " +
           std::to_string(sharing.Workers) + " workers";
}

class RangeCompareTest : public ::testing::Test {
protected:
    // Both InputFile objects are gone when this returns, before the next call writes the same two
    // paths again.
    std::vector<bool> Compare(const std::string& oldBytes, const std::string& newBytes,
                              const std::vector<RangePair>& pairs, const CompareSharing& sharing) {
        WriteFile(temp_ / "old", oldBytes);
        WriteFile(temp_ / "new", newBytes);
        const InputFile oldFile(temp_ / "old");
        const InputFile newFile(temp_ / "new");
        return SameRanges(oldFile, newFile, pairs, sharing);
    }

    TempFolder temp_;
};

TEST_F(RangeCompareTest, EachPairIsDecidedByItsBytesWhereverThePiecesEnd) {
    const std::string oldBytes = Pattern(1200);
    std::string newBytes = oldBytes;
    Flip(newBytes, 127);                            // a range's last byte
    Flip(newBytes, 228);                            // inside a range
    newBytes.replace(600, 100, oldBytes, 528, 100); // moved
    newBytes.replace(800, 50, oldBytes, 700, 50);   // moved
    // This must follow the replace, which would otherwise overwrite byte 800 and lose the
    // difference.
    Flip(newBytes, 800);                            // and its first byte
    struct Row {
        const char* What;
        RangePair Pair;
        bool Same;
    };
    // A pair holds the old offset, the new offset and the length. {64, 64, 64} covers bytes 64 to
    // 127, so the flip at 127 hits its last byte, and {128, 128, 200} covers 128 to 327 and so
    // holds 228.
    const std::vector<Row> rows = {
        {"the same", {0, 0, 64}, true},
        {"last byte differs", {64, 64, 64}, false},
        {"a byte inside differs", {128, 128, 200}, false},
        {"the same over several pieces", {328, 328, 200}, true},
        {"moved, the same", {528, 600, 100}, true},
        {"moved, first byte differs", {700, 800, 50}, false},
        {"empty", {900, 900, 0}, true},
        {"behind a gap", {1000, 1000, 199}, true},
        {"the same range again", {1000, 1000, 199}, true},
        {"the file's last byte", {1199, 1199, 1}, true},
    };
    std::vector<RangePair> pairs;
    std::vector<bool> expected;
    for (const Row& row : rows) {
        pairs.push_back(row.Pair);
        expected.push_back(row.Same);
    }
    for (const CompareSharing& sharing : kSharings) {
        SCOPED_TRACE(SharingText(sharing));
        const std::vector<bool> same = Compare(oldBytes, newBytes, pairs, sharing);
        // Stops the test before a shorter result is indexed past its end.
        ASSERT_EQ(same.size(), rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(same[i], expected[i]) << rows[i].What;
        }
    }
}

// A range longer than a worker's window is compared window by window, to its last byte.
TEST_F(RangeCompareTest, ALongRangeIsComparedToItsLastByte) {
    constexpr std::size_t kSize = 700 << 10;
    const std::string oldBytes = Pattern(kSize);
    // The flips hit both ends of the range, 262143 and 262144 on either side of 256 KiB, and a
    // byte just past 512 KiB.
    const std::vector<std::optional<std::size_t>> flips = {
        std::nullopt, 0, (256 << 10) - 1, 256 << 10, (512 << 10) + 1, kSize - 1};
    const std::vector<CompareSharing> sharings = {
        {64 << 10, 3}, {std::uint64_t{8} << 20, 1}, {std::uint64_t{8} << 20, 4}};
    for (const std::optional<std::size_t>& flip : flips) {
        std::string newBytes = oldBytes;
        // Tests for the presence of an offset, so offset 0 is flipped like the others.
        if (flip) {
            Flip(newBytes, *flip);
        }
        for (const CompareSharing& sharing : sharings) {
            SCOPED_TRACE((flip ? "differs at " + std::to_string(*flip) : std::string("same")) +
                         ", " + SharingText(sharing));
            // The second range lies inside the first, at bytes 100 to 109, which no flip touches,
            // so it stays the same when the first differs.
            EXPECT_EQ(Compare(oldBytes, newBytes, {{0, 0, kSize}, {100, 100, 10}}, sharing),
                      (std::vector<bool>{!flip, true}));
        }
    }
}

// A range past the end of its file is an error whatever its bytes, however it is shared out.
TEST_F(RangeCompareTest, ARangePastTheEndIsAnErrorWhateverComesBefore) {
    const std::string bytes = Pattern(1200);
    struct Case {
        const char* What;
        std::size_t OldSize;
        std::size_t NewSize;
        std::optional<std::size_t> FlippedAt; // in the new file
    };
    // FlippedAt must lie below NewSize, as Flip works on the shortened string. A comparison that
    // settled for "different" at byte 10 or 1000 would not throw, and would fail here.
    const std::vector<Case> cases = {
        {"the new file ends inside the last range", 1200, 1100, std::nullopt},
        {"the old file ends inside the last range", 1100, 1200, std::nullopt},
        {"differs before the new file ends", 1200, 1100, 1000},
        {"the first range differs", 1200, 1199, 10},
    };
    // The last range ends at 1200, so a file of 1199 bytes lacks just its last byte.
    const std::vector<RangePair> pairs = {{0, 0, 500}, {1000, 1000, 200}};
    for (const Case& c : cases) {
        std::string newBytes = bytes.substr(0, c.NewSize);
        if (c.FlippedAt) {
            Flip(newBytes, *c.FlippedAt);
        }
        for (const CompareSharing& sharing : kSharings) {
            SCOPED_TRACE(std::string(c.What) + ", " + SharingText(sharing));
            EXPECT_EQ(ThrownText<gritwheel::StreamReadError>(
                          [&] { Compare(bytes.substr(0, c.OldSize), newBytes, pairs, sharing); }),
                      "Stream read error");
        }
    }
    // Up to the last byte is not past the end.
    EXPECT_EQ(Compare(bytes, bytes, pairs, kSharings.front()), (std::vector<bool>{true, true}));
}

} // namespace
