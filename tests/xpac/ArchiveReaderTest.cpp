#include "xpac/ArchiveReader.h"

#include "support/CoreFixture.h"
#include "tools/ArchiveBuilder.h"

#include <gtest/gtest.h>

namespace gritwheel {
namespace {

using testing::Holds;
using testing::TempFolder;
using testing::ThrownText;
using testing::WriteFile;

// Entries whose hash is their 1-based index and whose data is a few bytes of their own.
std::vector<BuiltEntry> NumberedEntries(std::size_t count, bool withData = true) {
    // Each field follows from the index, so a record that is skipped, repeated or swapped shows
    // up: the third entry has hash 3, ZSize 6 and the data "entry 3". Without data the ranges are
    // empty, which keeps archives of many thousand records small.
    std::vector<BuiltEntry> entries(count);
    for (std::size_t i = 0; i < count; ++i) {
        entries[i].NameHash = static_cast<PathHash>(i + 1);
        entries[i].ZSize = static_cast<std::uint32_t>(i * 3);
        entries[i].FifthWord = 0xA1B2C3D4;
        if (withData) {
            entries[i].Data = "entry " + std::to_string(i + 1);
        }
    }
    return entries;
}

// A failed ASSERT returns from this helper only; the calling test goes on.
void ExpectNumberedRecords(ArchiveReader& reader, std::size_t count, bool withData = true) {
    ASSERT_EQ(reader.EntryCount(), count);
    // Data is expected right behind the table, packed in record order. With five entries the first
    // range starts 100 bytes after the header, and the second 7 bytes later, the length of "entry
    // 1".
    std::uint64_t offset = kXpacHeaderSize + count * kXpacEntrySize;
    for (std::size_t i = 0; i < count; ++i) {
        const XpacEntry entry = reader.NextEntry();
        const std::size_t size = withData ? ("entry " + std::to_string(i + 1)).size() : 0;
        ASSERT_EQ(entry.NameHash, i + 1);
        ASSERT_EQ(entry.DataOffset, offset);
        ASSERT_EQ(entry.DataSize, size);
        ASSERT_EQ(entry.ZSize, i * 3);
        ASSERT_EQ(entry.FifthWord, 0xA1B2C3D4u);
        offset += size;
    }
}

TEST(ArchiveReaderTest, ReadsRecordsInOrderInBothByteOrders) {
    const TempFolder folder;
    for (const bool bigEndian : {false, true}) {
        const std::string path = folder / (bigEndian ? "big.xpac" : "little.xpac");
        WriteFile(path, BuildArchive(NumberedEntries(5), bigEndian));
        ArchiveReader reader(path);
        EXPECT_TRUE(reader.Accepted());
        EXPECT_EQ(reader.BigEndian(), bigEndian);
        EXPECT_EQ(reader.Header().ThirdWord, 1u);
        EXPECT_EQ(reader.Header().EntryCount, 5u);
        // As stored, a big-endian count reads little-endian as the count times 2^24.
        EXPECT_EQ(reader.StoredHeader().ThirdWord, bigEndian ? 0x01000000u : 1u);
        EXPECT_EQ(reader.StoredHeader().EntryCount, bigEndian ? 0x05000000u : 5u);
        ExpectNumberedRecords(reader, 5);
    }
}

TEST(ArchiveReaderTest, CountBoundaryBetweenTheOrders) {
    const TempFolder folder;
    const struct {
        // The counts lie on both sides of 65536, where the count outgrows its lower two bytes.
        // 65535 is stored as FF FF 00 00 in little-endian and 00 00 FF FF in big-endian order, and
        // must be recognised either way.
        std::size_t count;
        bool bigEndian;
    } cases[] = {{65535, false}, {65535, true}, {65537, false}, {70000, false}};
    for (const auto& c : cases) {
        const std::string path = folder / "boundary.xpac";
        WriteFile(path, BuildArchive(NumberedEntries(c.count, false), c.bigEndian));
        ArchiveReader reader(path);
        EXPECT_EQ(reader.BigEndian(), c.bigEndian) << c.count;
        ExpectNumberedRecords(reader, c.count, false);
    }
}

TEST(ArchiveReaderTest, BigEndianFifthWordKeepsItsStoredOrder) {
    const TempFolder folder;
    const std::string path = folder / "big.xpac";
    std::string bytes = BuildArchive(NumberedEntries(1), true);
    // The fifth word of the first record, as stored.
    bytes.replace(kXpacHeaderSize + 16, 4, "\x01\x02\x03\x04");
    WriteFile(path, bytes);
    ArchiveReader reader(path);
    // The stored bytes 01 02 03 04 give 0x04030201 when read as little-endian, although the
    // archive is big-endian. Swapping this word like the others would give 0x01020304.
    EXPECT_EQ(reader.NextEntry().FifthWord, 0x04030201u);
}

TEST(ArchiveReaderTest, RejectedHeaderReadsNoRecords) {
    const TempFolder folder;
    const std::string path = folder / "bad.xpac";
    std::string bytes = BuildArchive(NumberedEntries(3), false);
    // Only the first eight bytes change; the three records stay in place, so a count of 0 comes
    // from the refusal and not from a lack of records.
    bytes.replace(0, 8, "XPACXPAC");
    WriteFile(path, bytes);
    const ArchiveReader reader(path);
    EXPECT_FALSE(reader.Accepted());
    EXPECT_EQ(reader.EntryCount(), 0u);
}

TEST(ArchiveReaderTest, MissingArchiveCannotBeOpened) {
    const TempFolder folder;
    EXPECT_THROW(ArchiveReader(folder / "none.xpac"), CannotOpenFile);
    // A folder exists but must be refused with the same error as a missing file.
    EXPECT_THROW(ArchiveReader(folder.Path().string()), CannotOpenFile);
}

// A device reads as an empty file, or for ever: refused before anything is read.
TEST(ArchiveReaderTest, DeviceIsNotARegularFile) {
#ifdef _WIN32
    const std::string device = "NUL";
#else
    const std::string device = "/dev/null";
#endif
    EXPECT_THROW_TEXT(ArchiveReader{device}, CannotOpenFile,
                      "Cannot open file \"" + device + "\". Not a regular file");
}

TEST(ArchiveReaderTest, ArchiveEndingInsideItsHeaderIsAnError) {
    const TempFolder folder;
    const std::string path = folder / "short.xpac";
    for (const std::size_t size : {0u, 1u, 12u, 23u}) {
        WriteFile(path, std::string(size, '\0'));
        // The braces matter: ArchiveReader(path); as a statement would declare a variable called
        // path instead of opening the file.
        const std::string message = ThrownText<ArchiveTruncated>([&] { ArchiveReader{path}; });
        EXPECT_TRUE(Holds(message, path)) << size << " bytes";
        EXPECT_TRUE(Holds(message, "header")) << size << " bytes";
    }
}

struct TruncatedCase {
    std::size_t count;      // records the header announces
    std::size_t tableBytes; // bytes of the table the file still holds
    // Counted from 1: the whole records in tableBytes plus one. 47 bytes hold two records of 20
    // and part of the third, so entry 3 fails.
    std::size_t failingEntry;
};

void PrintTo(const TruncatedCase& c, std::ostream* out) {
    *out << c.count << " announced, " << c.tableBytes << " table bytes";
}

class TruncatedTableTest : public ::testing::TestWithParam<TruncatedCase> {};

TEST_P(TruncatedTableTest, RecordsBeforeTheEndAreReadAndTheEndNamesItsEntry) {
    const TruncatedCase c = GetParam();
    const TempFolder folder;
    const std::string path = folder / "cut.xpac";
    const std::string whole = BuildArchive(NumberedEntries(c.count, false), false);
    WriteFile(path, whole.substr(0, kXpacHeaderSize + c.tableBytes));
    ArchiveReader reader(path);
    // Opening succeeds and the announced count stands; the missing part is noticed only when
    // NextEntry reaches it.
    ASSERT_EQ(reader.EntryCount(), c.count);
    for (std::size_t i = 1; i < c.failingEntry; ++i) {
        ASSERT_EQ(reader.NextEntry().NameHash, i);
    }
    const std::string message = ThrownText<ArchiveTruncated>([&] { reader.NextEntry(); });
    EXPECT_TRUE(Holds(message, "entry " + std::to_string(c.failingEntry) + " of " +
                                   std::to_string(c.count)));
    EXPECT_TRUE(Holds(message, path));
}

// Cuts fall exactly between records (40 bytes), one byte short of a record's end (19), and one
// byte into a record (8191 * 20 + 1). The larger tables put thousands of readable records before
// the failure.
INSTANTIATE_TEST_SUITE_P(Cuts, TruncatedTableTest,
                         ::testing::Values(TruncatedCase{1, 0, 1}, TruncatedCase{1, 19, 1},
                                           TruncatedCase{3, 47, 3}, TruncatedCase{3, 40, 3},
                                           TruncatedCase{5000, 4096 * 20, 4097},
                                           TruncatedCase{5000, 4097 * 20 + 19, 4098},
                                           TruncatedCase{9000, 8191 * 20 + 1, 8192}));

} // namespace
} // namespace gritwheel
