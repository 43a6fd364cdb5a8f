// Headers whose count lies about the table, or whose byte order the count alone cannot tell:
// each either reads the records it was written with, ends as a truncated table, or is refused.
#include "platform/FileErrors.h"
#include "support/CoreFixture.h"
#include "tools/ArchiveBuilder.h"
#include "xpac/ArchiveReader.h"
#include "xpac/UnpackRun.h"

#include <gtest/gtest.h>

namespace gritwheel {
namespace {

using testing::TempFolder;
using testing::WriteFile;

enum class Outcome { EntriesRead, Truncated, Rejected };

struct HeaderCase {
    const char* Label;
    // The archive: `Entries` records without data in the given order, then the file is cut or
    // padded with zeros to `FileSize` (0 keeps the whole archive).
    std::size_t Entries;
    bool WrittenBigEndian;
    std::size_t FileSize;
    // When set, these bytes replace the stored count (offset 12).
    std::optional<std::uint32_t> StoredCountLittleEndian;
    Outcome Expected;
    // Entries read: all of them, or those before the table's end.
    std::size_t EntriesListed;
    bool ReadBigEndian;
    // When set, the first eight bytes of the file.
    const char* FirstEightBytes = nullptr;
};

void PrintTo(const HeaderCase& c, std::ostream* out) {
    *out << c.Label;
}

std::string HeaderCaseArchive(const HeaderCase& c) {
    std::vector<BuiltEntry> entries(c.Entries);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        entries[i].NameHash = static_cast<PathHash>(i + 1);
    }
    std::string bytes = BuildArchive(entries, c.WrittenBigEndian);
    if (c.StoredCountLittleEndian) {
        for (int i = 0; i < 4; ++i) {
            bytes[12 + static_cast<std::size_t>(i)] =
                static_cast<char>(*c.StoredCountLittleEndian >> (8 * i));
        }
    }
    if (c.FirstEightBytes) {
        bytes.replace(0, 8, c.FirstEightBytes);
    }
    if (c.FileSize != 0) {
        bytes.resize(c.FileSize, '\0');
    }
    return bytes;
}

constexpr std::uint64_t TableEnd(std::uint64_t entries) {
    return kXpacHeaderSize + entries * kXpacEntrySize;
}

class HostileHeaderTest : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(HostileHeaderTest, ReadsTheWrittenRecordsOrEndsInsideTheTable) {
    const HeaderCase& c = GetParam();
    const TempFolder folder;
    const std::string path = folder / "game.xpac";
    WriteFile(path, HeaderCaseArchive(c));
    {
        const ArchiveReader reader(path);
        if (c.Expected != Outcome::Rejected) {
            EXPECT_EQ(reader.BigEndian(), c.ReadBigEndian);
        }
    }
    const NameBase base;
    testing::RecordingSink sink;
    std::optional<RunOutcome> outcome;
    std::string failure;
    try {
        outcome = ListArchive(path, base, sink);
    } catch (const ArchiveTruncated& error) {
        failure = error.what();
    }
    switch (c.Expected) {
    case Outcome::EntriesRead:
        EXPECT_EQ(outcome, RunOutcome::Completed) << failure;
        break;
    case Outcome::Rejected:
        EXPECT_EQ(outcome, RunOutcome::Rejected) << failure;
        break;
    case Outcome::Truncated:
        EXPECT_FALSE(outcome.has_value());
        EXPECT_EQ(failure.find("The archive \"" + path +
                               "\" ends inside its entry table, at entry " +
                               std::to_string(c.EntriesListed + 1) + " of "),
                  0u)
            << failure;
        break;
    }
    ASSERT_EQ(sink.rows.size(), c.EntriesListed);
    // Records written in the order they were read come out with their own hashes.
    if (c.Expected == Outcome::EntriesRead && c.ReadBigEndian == c.WrittenBigEndian &&
        !c.StoredCountLittleEndian) {
        for (std::size_t i = 0; i < sink.rows.size(); i += 997) {
            EXPECT_EQ(sink.rows[i].Entry.NameHash, i + 1);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    CountOrderAndSize, HostileHeaderTest,
    ::testing::Values(
        HeaderCase{"little 100000 cut at a million bytes",
                   100000,
                   false,
                   1000000,
                   {},
                   Outcome::Truncated,
                   (1000000 - kXpacHeaderSize) / kXpacEntrySize,
                   false},
        HeaderCase{
            "little 100000 whole", 100000, false, 0, {}, Outcome::EntriesRead, 100000, false},
        HeaderCase{"count 0x7FFFFFFF in 1 KB", 0, false, 1024, 0x7FFFFFFF, Outcome::Truncated,
                   (1024 - kXpacHeaderSize) / kXpacEntrySize, false},
        HeaderCase{"count 0x00FFFFFF in 1 KB", 0, false, 1024, 0x00FFFFFF, Outcome::Truncated,
                   (1024 - kXpacHeaderSize) / kXpacEntrySize, false},
        HeaderCase{"count negative both ways in 1 KB", 0, false, 1024, 0x80000080,
                   Outcome::EntriesRead, 0, true},
        HeaderCase{"big 65536 whole", 65536, true, 0, {}, Outcome::EntriesRead, 65536, true},
        HeaderCase{"big 131072 whole", 131072, true, 0, {}, Outcome::EntriesRead, 131072, true},
        HeaderCase{"big 65536 padded with zeros",
                   65536,
                   true,
                   TableEnd(65536) + 4096,
                   {},
                   Outcome::EntriesRead,
                   65536,
                   true},
        HeaderCase{"little 65536 whole", 65536, false, 0, {}, Outcome::EntriesRead, 65536, false},
        // Around the count that still reads little-endian.
        HeaderCase{"little 65535 whole", 65535, false, 0, {}, Outcome::EntriesRead, 65535, false},
        HeaderCase{"big 65535 whole", 65535, true, 0, {}, Outcome::EntriesRead, 65535, true},
        HeaderCase{"little 65537 whole", 65537, false, 0, {}, Outcome::EntriesRead, 65537, false},
        HeaderCase{"big 100000 cut inside its table",
                   100000,
                   true,
                   TableEnd(70000) + 7,
                   {},
                   Outcome::Truncated,
                   70000,
                   true},
        // 256 little-endian records of empty ranges: every one lies inside the file, so the
        // bytes 00 01 00 00 keep their little-endian reading beside a big-endian 65536.
        HeaderCase{"little 256 in a file as long as 65536 records",
                   256,
                   false,
                   TableEnd(65536),
                   {},
                   Outcome::EntriesRead,
                   256,
                   false},
        HeaderCase{"rejected header with a count that does not fit", 3, false, 0, 0x7FFFFFFF,
                   Outcome::Rejected, 0, false, "XPACXPAC"}));

} // namespace
} // namespace gritwheel
