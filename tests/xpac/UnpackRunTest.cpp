#include "xpac/UnpackRun.h"

#include "namebase/HexText.h"
#include "platform/FileErrors.h"
#include "platform/PathParts.h"
#include "platform/RangeCopy.h"
#include "support/CoreFixture.h"
#include "xpac/ArchiveReader.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace gritwheel {
namespace {

namespace fs = std::filesystem;
using testing::FilesBelow;
using testing::NamesIn;
using testing::PathHashOf;
using testing::RawArchive;
using testing::ReadFile;
using testing::RecordingSink;
using testing::TempFolder;
using testing::WriteFile;
using Files = std::map<std::string, std::string>;
using Names = std::vector<std::string>;

// Sets ZSize 100 above the real size, so "top" has 3 bytes of data and a ZSize of 103. Code that
// copied by ZSize instead of DataSize would take too much, and the row checks can tell the two
// fields apart.
BuiltEntry EntryFor(const std::string& path, const std::string& data) {
    return {PathHashOf(path), data, static_cast<std::uint32_t>(data.size() + 100), 0x5EED};
}

bool SameRows(const std::vector<testing::Row>& a, const std::vector<testing::Row>& b) {
    // Equal lengths have to be settled first, since the loop indexes both vectors by the length of
    // `a`.
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto &x = a[i], &y = b[i];
        if (x.Index != y.Index || x.Count != y.Count || x.Name != y.Name || x.Known != y.Known ||
            x.Entry.NameHash != y.Entry.NameHash || x.Entry.DataOffset != y.Entry.DataOffset ||
            x.Entry.DataSize != y.Entry.DataSize || x.Entry.ZSize != y.Entry.ZSize) {
            return false;
        }
    }
    return true;
}

// Every case runs with one writer and with several, which must give the same results.
class UnpackRunTest : public ::testing::TestWithParam<unsigned> {
protected:
    // Unpacks `bytes` stored as `name` in the temp folder; the sink keeps what was shown.
    RunOutcome Unpack(const std::string& name, const std::string& bytes) {
        archivePath = folder / name;
        fs::create_directories(fs::path(archivePath).parent_path());
        WriteFile(archivePath, bytes);
        return UnpackArchive(archivePath, base, sink, UnpackOptions{.Jobs = GetParam()});
    }

    TempFolder folder;
    // One name is listed with backslashes, so the tests can tell the name shown in a row from the
    // path written to disk.
    NameBase base = testing::NameBaseOf(
        {"data/menu.xml", "data/cars/a.bin", "data\\cars\\b.bin", "top.txt", "empty.bin"});
    RecordingSink sink;
    std::string archivePath;
};

// The same entries go through both byte orders and must give equal rows. One order's rows are then
// checked field by field, which covers the other as well.
TEST_P(UnpackRunTest, BothByteOrdersGiveTheSameRowsAndFiles) {
    const std::vector<BuiltEntry> entries{
        EntryFor("data/menu.xml", "<menu/>"),       EntryFor("data/cars/a.bin", "car a"),
        EntryFor("data\\cars\\b.bin", "car b"),     EntryFor("top.txt", "top"),
        EntryFor("not/in/the/list", "unknown one"), EntryFor("empty.bin", "")};
    const PathHash unknown = PathHashOf("not/in/the/list");
    const Files expected{{"data/menu.xml", "<menu/>"},
                         {"data/cars/a.bin", "car a"},
                         {"data/cars/b.bin", "car b"},
                         {"top.txt", "top"},
                         {"__Unknown/" + HexText8(unknown), "unknown one"},
                         {"empty.bin", ""}};
    std::vector<testing::Row> rows[2];
    for (const bool bigEndian : {false, true}) {
        sink = RecordingSink();
        // Separate folders keep files of the little-endian run from standing in for ones the
        // big-endian run failed to write.
        const std::string name = bigEndian ? "big/game.xpac" : "little/game.xpac";
        EXPECT_EQ(Unpack(name, BuildArchive(entries, bigEndian)), RunOutcome::Completed);
        EXPECT_EQ(sink.ended, std::vector<RunOutcome>{RunOutcome::Completed});
        // The number of finished entries rises one at a time, with four writers as with one.
        EXPECT_EQ(sink.entriesDone, (std::vector<std::uint32_t>{1, 2, 3, 4, 5, 6}));
        EXPECT_TRUE(sink.bytesDone.empty()); // no entry is long
        EXPECT_EQ(FilesBelow(fs::path(archivePath).parent_path() / "game"), expected);
        rows[bigEndian] = sink.rows;
    }
    EXPECT_TRUE(SameRows(rows[0], rows[1]));
    ASSERT_EQ(rows[0].size(), entries.size());
    // Data follows the table without gaps, in entry order. Six entries put the first at 24 + 6 *
    // 20 = 144, its 7 bytes put the second at 151, and the empty last entry gets 175, the end of
    // the file.
    auto offset = static_cast<std::uint32_t>(kXpacHeaderSize + entries.size() * kXpacEntrySize);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const testing::Row& row = rows[0][i];
        EXPECT_EQ(row.Index, i + 1);
        EXPECT_EQ(row.Count, entries.size());
        EXPECT_EQ(row.Entry.NameHash, entries[i].NameHash);
        EXPECT_EQ(row.Entry.DataOffset, offset);
        EXPECT_EQ(row.Entry.DataSize, entries[i].Data.size());
        EXPECT_EQ(row.Entry.ZSize, entries[i].ZSize);
        offset += static_cast<std::uint32_t>(entries[i].Data.size());
    }
    // Rows show the name as resolved, with its own slashes.
    EXPECT_EQ(rows[0][2].Name, "data\\cars\\b.bin");
    EXPECT_TRUE(rows[0][2].Known);
    EXPECT_EQ(rows[0][4].Name, "__Unknown/" + HexText8(unknown));
    EXPECT_FALSE(rows[0][4].Known);
}

TEST_P(UnpackRunTest, OutputFolderFollowsTheArchivesOwnName) {
    const struct {
        const char* archive;
        const char* outRoot;
    } cases[] = {{"mods.old/cars.xpac", "mods.old/cars"},
                 {"plain/cars", "plain/cars_unpacked"},
                 {"hidden/.cars.xpac", "hidden/.cars.xpac_unpacked"}};
    for (const auto& c : cases) {
        Unpack(c.archive, BuildArchive({EntryFor("top.txt", "x")}, false));
        EXPECT_EQ(FilesBelow(folder.Path() / c.outRoot), (Files{{"top.txt", "x"}})) << c.archive;
        Names expected{fs::path(c.archive).filename().string(),
                       fs::path(c.outRoot).filename().string()};
        // The folder "cars" sorts before "cars.xpac", the reverse of the order in which the two
        // are put in above.
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(NamesIn(fs::path(archivePath).parent_path()), expected);
    }
}

TEST_P(UnpackRunTest, GivenOutputFolderTakesTheArchivesOwnFolderInstead) {
    WriteFile(folder / "game.v2.xpac",
              BuildArchive({EntryFor("data/menu.xml", "m"), EntryFor("top.txt", "t")}, false));
    fs::create_directory(folder.Path() / "out");
    EXPECT_EQ(UnpackArchiveInto(folder / "game.v2.xpac", folder / "out", base, sink,
                                UnpackOptions{.Jobs = GetParam()}),
              RunOutcome::Completed);
    EXPECT_EQ(FilesBelow(folder.Path() / "out"),
              (Files{{"game/data/menu.xml", "m"}, {"game/top.txt", "t"}}));
    EXPECT_EQ(NamesIn(folder.Path()), (Names{"game.v2.xpac", "out"}));
}

TEST_P(UnpackRunTest, MissingOutputFolderIsNotMadeAndNothingIsRead) {
    WriteFile(folder / "game.xpac", BuildArchive({EntryFor("top.txt", "t")}, false));
    const std::string missing = folder / "missing";
    EXPECT_THROW_TEXT(UnpackArchiveInto(folder / "game.xpac", missing, base, sink,
                                        UnpackOptions{.Jobs = GetParam()}),
                      CannotOpenFolder,
                      "Cannot open folder \"" + missing + "\". " +
                          SystemReason(testing::kNoSuchFile));
    EXPECT_TRUE(sink.rows.empty());
    EXPECT_EQ(sink.ended, std::vector<RunOutcome>{RunOutcome::Failed});
    EXPECT_EQ(NamesIn(folder.Path()), Names{"game.xpac"});
}

TEST_P(UnpackRunTest, EmptyOrMissingBaseWritesEveryEntryUnderItsUnknownName) {
    base = NameBase();
    Unpack("game.xpac",
           BuildArchive({EntryFor("data/menu.xml", "m"), EntryFor("top.txt", "t")}, false));
    EXPECT_EQ(FilesBelow(folder.Path() / "game"),
              (Files{{"__Unknown/" + HexText8(PathHashOf("data/menu.xml")), "m"},
                     {"__Unknown/" + HexText8(PathHashOf("top.txt")), "t"}}));
}

// Equal hashes lead to one path, so archive order must hold for them even with four writers. The
// first text is the longer one: written over without being cut, the file would read "second
// longer".
TEST_P(UnpackRunTest, SecondEntryWithTheSameHashWins) {
    Unpack(
        "game.xpac",
        BuildArchive({EntryFor("top.txt", "first, longer"), EntryFor("top.txt", "second")}, false));
    EXPECT_EQ(sink.rows.size(), 2u);
    EXPECT_EQ(FilesBelow(folder.Path() / "game"), (Files{{"top.txt", "second"}}));
}

TEST_P(UnpackRunTest, ExistingOutputFolderIsUsedAsItIs) {
    fs::create_directories(folder.Path() / "game/data");
    WriteFile(folder / "game/keep.txt", "mine");
    WriteFile(folder / "game/data/other.xml", "also mine");
    WriteFile(folder / "game/data/menu.xml", "old menu");
    Unpack("game.xpac", BuildArchive({EntryFor("data/menu.xml", "new menu")}, false));
    EXPECT_EQ(FilesBelow(folder.Path() / "game"), (Files{{"keep.txt", "mine"},
                                                         {"data/other.xml", "also mine"},
                                                         {"data/menu.xml", "new menu"}}));
}

// Zero and negative counts are completed runs, not errors. 0xFFFFFFFF and 0x80000080 have the same
// bytes in both orders, so they are negative whichever way they are read; 0x80000000 would not do,
// as it swaps to 128.
TEST_P(UnpackRunTest, ZeroEntriesCompleteWithoutAnOutputFolder) {
    const std::string headers[] = {std::string(24, '\0'), RawArchive(0, {}),
                                   // Negative counts read nothing.
                                   RawArchive(0xFFFFFFFF, {}), RawArchive(0x80000080, {})};
    for (const auto& header : headers) {
        sink = RecordingSink();
        EXPECT_EQ(Unpack("game.xpac", header), RunOutcome::Completed);
        EXPECT_TRUE(sink.rows.empty());
        EXPECT_EQ(sink.ended, std::vector<RunOutcome>{RunOutcome::Completed});
        EXPECT_EQ(NamesIn(folder.Path()), Names{"game.xpac"});
    }
}

TEST_P(UnpackRunTest, RejectedHeaderWritesNothing) {
    std::string bytes = BuildArchive({EntryFor("top.txt", "x")}, false);
    // Overwrites the first eight header bytes. The length is passed because the literal contains
    // zero bytes, and as a plain C string it would end after its first byte.
    bytes.replace(0, 8, "\x01\0\0\0\x01\0\0\0", 8);
    EXPECT_EQ(Unpack("game.xpac", bytes), RunOutcome::Rejected);
    EXPECT_EQ(sink.ended, std::vector<RunOutcome>{RunOutcome::Rejected});
    EXPECT_TRUE(sink.rows.empty());
    EXPECT_EQ(NamesIn(folder.Path()), Names{"game.xpac"});
}

TEST_P(UnpackRunTest, MissingArchiveCannotBeOpened) {
    const std::string path = folder / "none.xpac";
    EXPECT_THROW_TEXT(UnpackArchive(path, base, sink, UnpackOptions{.Jobs = GetParam()}),
                      CannotOpenFile,
                      "Cannot open file \"" + path + "\". " + SystemReason(testing::kNoSuchFile));
    EXPECT_EQ(sink.ended, std::vector<RunOutcome>{RunOutcome::Failed});
}

// Ten of the 24 header bytes are present, all zero. If the missing ones were taken as zeros too,
// this would be the empty archive that completes in the zero-entries test.
TEST_P(UnpackRunTest, ArchiveEndingInsideItsHeaderIsNeverASuccess) {
    EXPECT_THROW(Unpack("game.xpac", std::string(10, '\0')), ArchiveTruncated);
    EXPECT_EQ(sink.ended, std::vector<RunOutcome>{RunOutcome::Failed});
    EXPECT_EQ(NamesIn(folder.Path()), Names{"game.xpac"});
}

TEST_P(UnpackRunTest, ArchiveEndingInsideItsTableStopsAtThatEntry) {
    // Three records announced, two whole ones present; their data is the header's bytes.
    const XpacEntry first{PathHashOf("top.txt"), 0, 8, 8, 0};
    const XpacEntry second{PathHashOf("data/menu.xml"), 8, 16, 16, 0};
    std::string bytes = RawArchive(3, {first, second, second});
    // That makes 24 + 2 * 20 + 7 = 71 bytes, so the third record has 7 of its 20 bytes. The two
    // whole records point at bytes 0 to 7 and 8 to 23, which are present, so their files are
    // written before the run fails.
    bytes.resize(kXpacHeaderSize + 2 * kXpacEntrySize + 7);
    EXPECT_TRUE(
        testing::Holds(testing::ThrownText<ArchiveTruncated>([&] { Unpack("game.xpac", bytes); }),
                       "entry 3 of 3"));
    EXPECT_EQ(sink.ended, std::vector<RunOutcome>{RunOutcome::Failed});
    EXPECT_EQ(sink.rows.size(), 2u);
    EXPECT_EQ(FilesBelow(folder.Path() / "game"),
              (Files{{"top.txt", bytes.substr(0, 8)}, {"data/menu.xml", bytes.substr(8, 16)}}));
}

// The entry that fails is the middle one: the file before it stays, the older top.txt keeps its
// content, and the third entry does not even get a row.
TEST_P(UnpackRunTest, RangePastTheEndEndsTheRunAndKeepsTheOldFile) {
    fs::create_directories(folder.Path() / "game");
    WriteFile(folder / "game/top.txt", "old top");
    std::string bytes = BuildArchive(
        {EntryFor("data/menu.xml", "m"), EntryFor("top.txt", "t"), EntryFor("empty.bin", "e")},
        false);
    // The second record's size now runs one byte past the end.
    XpacEntry second = DecodeEntry(reinterpret_cast<const unsigned char*>(bytes.data()) +
                                       kXpacHeaderSize + kXpacEntrySize,
                                   false);
    // The archive has 24 + 3 * 20 + 3 = 87 bytes and this entry's data starts at 85, so the size
    // becomes 87 - 85 + 1 = 3 and the range ends at 88.
    second.DataSize = static_cast<std::uint32_t>(bytes.size() - second.DataOffset + 1);
    EncodeEntry(second, false,
                reinterpret_cast<unsigned char*>(bytes.data()) + kXpacHeaderSize + kXpacEntrySize);
    EXPECT_THROW_TEXT(Unpack("game.xpac", bytes), StreamReadError, "Stream read error");
    EXPECT_EQ(sink.ended, std::vector<RunOutcome>{RunOutcome::Failed});
    EXPECT_EQ(sink.rows.size(), 2u);
    EXPECT_EQ(FilesBelow(folder.Path() / "game"),
              (Files{{"data/menu.xml", "m"}, {"top.txt", "old top"}}));
}

TEST_P(UnpackRunTest, OffsetsAndSizesFromTwoToTheThirtyOneUp) {
    const std::uint64_t fileSize = (std::uint64_t{1} << 32) + 64;
    const std::string across = "across the 4 GiB line";
    const std::string high = "at 2^31";
    const XpacEntry records[] = {
        {PathHashOf("top.txt"), 0xFFFFFFF0, static_cast<std::uint32_t>(across.size()), 0xFFFFFFFF,
         0},
        {PathHashOf("data/menu.xml"), 0x80000000, static_cast<std::uint32_t>(high.size()),
         0x80000000, 0},
    };
    const std::string header = RawArchive(2, {records[0], records[1]});
    archivePath = folder / "game.xpac";
    testing::WriteSparseFile(archivePath, fileSize,
                             {{0, header}, {0xFFFFFFF0, across}, {0x80000000, high}});
    EXPECT_EQ(UnpackArchive(archivePath, base, sink, UnpackOptions{.Jobs = GetParam()}),
              RunOutcome::Completed);
    EXPECT_EQ(FilesBelow(folder.Path() / "game"),
              (Files{{"top.txt", across}, {"data/menu.xml", high}}));
    ASSERT_EQ(sink.rows.size(), 2u);
    EXPECT_EQ(sink.rows[0].Entry.DataOffset, 0xFFFFFFF0u);
    EXPECT_EQ(sink.rows[0].Entry.ZSize, 0xFFFFFFFFu);
    EXPECT_EQ(sink.rows[1].Entry.DataOffset, 0x80000000u);
}

// One writer reports a long copy by its steps; several report it while the run waits.
class UnpackRunOneWriterTest : public UnpackRunTest {};

TEST_P(UnpackRunOneWriterTest, LongEntriesReportTheirBytesAStepAtATime) {
    // Page-aligned for the kernel's copy, at an odd offset for the window's, and a small one.
    const std::uint64_t aligned = 3 * kBytesDoneStep + 4096;
    const std::uint64_t odd = 2 * kBytesDoneStep + 5;
    const XpacEntry records[] = {
        {PathHashOf("top.txt"), 1 << 20, static_cast<std::uint32_t>(aligned), 0, 0},
        {PathHashOf("data/menu.xml"), static_cast<std::uint32_t>((1 << 20) + aligned + 3),
         static_cast<std::uint32_t>(odd), 0, 0},
        {PathHashOf("empty.bin"), 100, 10, 0, 0},
    };
    const std::string header = RawArchive(3, {records[0], records[1], records[2]});
    archivePath = folder / "game.xpac";
    const std::uint64_t fileSize = records[1].DataOffset + odd;
    testing::WriteSparseFile(archivePath, fileSize,
                             {{0, header},
                              {records[0].DataOffset, "first"},
                              {records[1].DataOffset, "second"},
                              {fileSize - 4, "last"}});
    EXPECT_EQ(UnpackArchive(archivePath, base, sink, UnpackOptions{.Jobs = GetParam()}),
              RunOutcome::Completed);
    EXPECT_EQ(sink.entriesDone, (std::vector<std::uint32_t>{1, 2, 3}));
    EXPECT_EQ(fs::file_size(folder.Path() / "game/data/menu.xml"), odd);

    std::map<std::uint64_t, std::vector<std::uint64_t>> doneBySize;
    for (const auto& [done, total] : sink.bytesDone) {
        doneBySize[total].push_back(done);
    }
    ASSERT_EQ(doneBySize.size(), 2u) << "the small entry reports no bytes";
    for (const std::uint64_t size : {aligned, odd}) {
        const std::vector<std::uint64_t>& done = doneBySize[size];
        ASSERT_FALSE(done.empty()) << size;
        // Neither more often than a step nor less often than two.
        std::uint64_t before = 0;
        for (const std::uint64_t at : done) {
            EXPECT_GE(at - before, kBytesDoneStep) << size;
            EXPECT_LT(at - before, 2 * kBytesDoneStep) << size;
            before = at;
        }
        EXPECT_LE(before, size);
        EXPECT_LT(size - before, 2 * kBytesDoneStep) << size;
    }
}

TEST_P(UnpackRunTest, AFailedListingIsReportedAsFailed) {
    std::string truncated =
        BuildArchive({EntryFor("data/menu.xml", "m"), EntryFor("x", "y")}, false);
    // Leaves 24 + 20 + 3 = 47 bytes, one whole record and 3 bytes of the second, hence one row
    // before the failure.
    truncated.resize(kXpacHeaderSize + kXpacEntrySize + 3);
    const struct {
        const char* what;
        bool present;
        std::size_t rows;
    } cases[] = {{"missing", false, 0}, {"cut inside the table", true, 1}};
    for (const auto& c : cases) {
        archivePath = folder / (std::string(c.what) + ".xpac");
        if (c.present) {
            WriteFile(archivePath, truncated);
        }
        RecordingSink listed;
        EXPECT_THROW(ListArchive(archivePath, base, listed), FileError) << c.what;
        EXPECT_EQ(listed.ended, std::vector<RunOutcome>{RunOutcome::Failed}) << c.what;
        EXPECT_EQ(listed.rows.size(), c.rows) << c.what;
        EXPECT_EQ(listed.entriesDone.size(), c.rows) << c.what;
    }
}

TEST_P(UnpackRunTest, ListingReadsWhatUnpackingReadsAndWritesNothing) {
    archivePath = folder / "game.xpac";
    WriteFile(archivePath,
              BuildArchive({EntryFor("data/menu.xml", "m"), EntryFor("unknown", "u")}, true));
    RecordingSink listed;
    EXPECT_EQ(ListArchive(archivePath, base, listed), RunOutcome::Completed);
    EXPECT_EQ(NamesIn(folder.Path()), Names{"game.xpac"});
    EXPECT_EQ(listed.ended, std::vector<RunOutcome>{RunOutcome::Completed});
    UnpackArchive(archivePath, base, sink, UnpackOptions{.Jobs = GetParam()});
    EXPECT_TRUE(SameRows(listed.rows, sink.rows));
    EXPECT_EQ(listed.rows.size(), 2u);
}

// Each test runs once with 1 writer and once with 4, and the number becomes part of the test's
// name.
INSTANTIATE_TEST_SUITE_P(Writers, UnpackRunTest, ::testing::Values(1u, 4u),
                         ::testing::PrintToStringParamName());
// A derived fixture does not take over its base's tests, so only those written for this suite run
// here.
INSTANTIATE_TEST_SUITE_P(Writers, UnpackRunOneWriterTest, ::testing::Values(1u),
                         ::testing::PrintToStringParamName());

} // namespace
} // namespace gritwheel
