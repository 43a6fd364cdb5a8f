#include "diff/ArchiveDiff.h"

#include "diff/ArchivePairDiff.h"
#include "diff/ContentDigest.h"
#include "diff/EntryListing.h"
#include "diff/SavedListing.h"
#include "namebase/HexText.h"
#include "support/CoreFixture.h"

#include <gtest/gtest.h>
#include <unordered_set>

namespace {

using gritwheel::ArchiveRejected;
using gritwheel::BuildArchive;
using gritwheel::BuiltEntry;
using gritwheel::DiffArchives;
using gritwheel::DiffRow;
using gritwheel::DiffSide;
using gritwheel::DiffStatus;
using gritwheel::HexText8;
using gritwheel::SavedListingError;
using gritwheel::testing::NameBaseOf;
using gritwheel::testing::PathHashOf;
using gritwheel::testing::TempFolder;
using gritwheel::testing::ThrownText;
using gritwheel::testing::WriteFile;

// Stands for an entry that no line of Base() names; the diff shows it as __Unknown/ followed by
// these eight digits.
constexpr std::uint32_t kUnknownHash = 0x0000ABCD;

const gritwheel::NameBase& Base() {
    // Built on first use and then shared, so the lines are hashed once for all tests.
    static const gritwheel::NameBase base = NameBaseOf({"a.txt", "b.txt", "data/c.bin"});
    return base;
}

// An entry of the list's name (or of the unknown hash for "?") holding `data`.
BuiltEntry E(const std::string& name, const std::string& data) {
    // This runs before main, while kPairs is being initialised. PathHashOf can be called that
    // early because the library behind it is a function-local static, built on its first use.
    return {name == "?" ? kUnknownHash : PathHashOf(name), data, 0, 0};
}

std::string SideText(const std::optional<DiffSide>& side) {
    if (!side) {
        return "-";
    }
    return HexText8(side->Entry.DataOffset) + "/" + std::to_string(side->Entry.DataSize);
}

// Rows are compared as text so that a mismatch prints whole readable lines. An added b.txt reads
// "added", its hash, "b.txt", "-" and "00000043/2".
std::string RowText(const DiffRow& row) {
    return std::string(gritwheel::DiffStatusName(row.Status)) + " " + HexText8(row.Hash) + " " +
           row.Name + " " + SideText(row.Old) + " " + SideText(row.New);
}

// The expected row: the hash is the one its name comes from.
std::string R(const std::string& status, const std::string& name, const std::string& oldSide,
              const std::string& newSide) {
    // For an unknown entry the shown name is made from the hash, so hashing that name would give a
    // different value from the one stored in the archive.
    const std::uint32_t hash = name.starts_with("__Unknown/") ? kUnknownHash : PathHashOf(name);
    return status + " " + HexText8(hash) + " " + name + " " + oldSide + " " + newSide;
}

std::vector<std::string> RowTexts(const gritwheel::DiffRows& rows) {
    std::vector<std::string> texts;
    for (std::size_t row = 0; row < rows.Count(); ++row) {
        texts.push_back(RowText(rows.Row(row)));
    }
    return texts;
}

// A listing of the archive as `list --format json --digest` saves it.
std::string SavedListingOf(const std::string& archivePath) {
    // Read first: on Windows the reader holds the archive alone while it reads.
    const gritwheel::EntryTable entries = gritwheel::ReadRecords(archivePath);
    const gritwheel::InputFile file(archivePath, gritwheel::Sharing::Readers);
    std::string json = "[";
    bool first = true;
    for (std::uint32_t index = 1; index <= entries.Count(); ++index) {
        const gritwheel::XpacEntry& entry = entries.Entry(index);
        json += std::string(first ? "\n" : ",\n") + "  {\"name\": \"" +
                gritwheel::ListedName(Base(), entry.NameHash, archivePath) +
                "\", \"offset\": " + std::to_string(entry.DataOffset) +
                ", \"zsize\": 0, \"size\": " + std::to_string(entry.DataSize) + ", \"hash\": \"" +
                HexText8(entry.NameHash) + "\", \"digest\": \"" +
                gritwheel::DigestText(
                    gritwheel::ContentDigest(file, entry.DataOffset, entry.DataSize)) +
                "\"}";
        first = false;
    }
    return json + "\n]\n";
}

// One pair of archives and the rows their comparison has to give. The old archive is written
// little-endian in each case; NewBigEndian changes the byte order of the new one alone.
struct PairCase {
    const char* What;
    std::vector<BuiltEntry> Old;
    std::vector<BuiltEntry> New;
    // Offsets add up from the table's end and the data before an entry: with two entries the data
    // starts at 0x40, so b.txt behind the three bytes "AAA" lies at 0x43. Entries sharing a hash
    // pair up in table order: for 1, 2 against 1, 3, 4 the first pair is the same, 2 and 3 make a
    // changed row, and 4 has no partner and is added.
    std::vector<std::string> Rows; // same rows included, in the diff's order
    bool NewBigEndian = false;
};

// Data starts behind the table: at 0x2C for one entry, 0x40 for two, 0x54 for three.
const std::vector<PairCase> kPairs = {
    {"added",
     {E("a.txt", "AAA")},
     {E("a.txt", "AAA"), E("b.txt", "BB")},
     {R("same", "a.txt", "0000002C/3", "00000040/3"), R("added", "b.txt", "-", "00000043/2")}},
    {"removed",
     {E("a.txt", "AAA"), E("b.txt", "BB")},
     {E("a.txt", "AAA")},
     {R("same", "a.txt", "00000040/3", "0000002C/3"), R("removed", "b.txt", "00000043/2", "-")}},
    {"changed, same size",
     {E("a.txt", "AAA")},
     {E("a.txt", "AAB")},
     {R("changed", "a.txt", "0000002C/3", "0000002C/3")}},
    {"changed size",
     {E("a.txt", "AAA")},
     {E("a.txt", "AAAA")},
     {R("changed", "a.txt", "0000002C/3", "0000002C/4")}},
    {"moved offset only",
     {E("a.txt", "AAA"), E("b.txt", "BB")},
     {E("b.txt", "BB"), E("a.txt", "AAA")},
     {R("same", "a.txt", "00000040/3", "00000042/3"),
      R("same", "b.txt", "00000043/2", "00000040/2")}},
    {"duplicated hashes by occurrence",
     {E("a.txt", "1"), E("a.txt", "2")},
     {E("a.txt", "1"), E("a.txt", "3"), E("a.txt", "4")},
     {R("same", "a.txt", "00000040/1", "00000054/1"),
      R("changed", "a.txt", "00000041/1", "00000055/1"), R("added", "a.txt", "-", "00000056/1")}},
    {"unknown entries",
     {E("?", "xx"), E("a.txt", "AAA")},
     {E("a.txt", "AAA"), E("?", "xy")},
     {R("changed", "__Unknown/0000ABCD", "00000040/2", "00000043/2"),
      R("same", "a.txt", "00000042/3", "00000040/3")}},
    {"big-endian against little-endian",
     {E("a.txt", "AAA"), E("b.txt", "BB")},
     {E("a.txt", "AAA"), E("b.txt", "BC")},
     {R("same", "a.txt", "00000040/3", "00000040/3"),
      R("changed", "b.txt", "00000043/2", "00000043/2")},
     true},
    {"old side empty", {}, {E("a.txt", "AAA")}, {R("added", "a.txt", "-", "0000002C/3")}},
    {"new side empty", {E("a.txt", "AAA")}, {}, {R("removed", "a.txt", "0000002C/3", "-")}},
    {"sorted by name, not table order",
     {},
     {E("data/c.bin", "C"), E("b.txt", "B"), E("a.txt", "A")},
     {R("added", "a.txt", "-", "00000056/1"), R("added", "b.txt", "-", "00000055/1"),
      R("added", "data/c.bin", "-", "00000054/1")}},
    {"empty entries are the same",
     {E("a.txt", "")},
     {E("a.txt", "")},
     {R("same", "a.txt", "0000002C/0", "0000002C/0")}},
};

class ArchiveDiffTest : public ::testing::Test {
protected:
    std::string Write(const std::string& name, const std::vector<BuiltEntry>& entries,
                      bool bigEndian = false) {
        // A file of the same name is overwritten, which the loops over kPairs rely on when they
        // reuse old.xpac and new.xpac in each round.
        const std::string path = temp_ / name;
        WriteFile(path, BuildArchive(entries, bigEndian));
        return path;
    }

    TempFolder temp_;
};

TEST_F(ArchiveDiffTest, PairsGiveTheirRows) {
    for (const PairCase& pair : kPairs) {
        // Adds the case's name to failures in this round, as all pairs share one test.
        SCOPED_TRACE(pair.What);
        const std::string oldPath = Write("old.xpac", pair.Old);
        const std::string newPath = Write("new.xpac", pair.New, pair.NewBigEndian);
        EXPECT_EQ(RowTexts(DiffArchives(oldPath, newPath, Base())), pair.Rows);
    }
}

TEST_F(ArchiveDiffTest, SavedListingGivesTheSameRows) {
    for (const PairCase& pair : kPairs) {
        SCOPED_TRACE(pair.What);
        const std::string oldPath = Write("old.xpac", pair.Old);
        const std::string newPath = Write("new.xpac", pair.New, pair.NewBigEndian);
        const std::string listing = temp_ / "old.json";
        WriteFile(listing, SavedListingOf(oldPath));
        // Asserted before the diff, so that a listing mistaken for an archive is reported as such
        // and not as wrong rows.
        ASSERT_TRUE(gritwheel::IsSavedListing(listing));
        // The old archive's path is not passed, so the old contents are known here by the digests
        // in the listing alone.
        EXPECT_EQ(RowTexts(DiffArchives(listing, newPath, Base())), pair.Rows);
    }
}

TEST_F(ArchiveDiffTest, SummaryCountsEachStatusAndItsBytes) {
    const std::string oldPath =
        Write("old.xpac", {E("a.txt", "AAA"), E("b.txt", "BB"), E("data/c.bin", "C")});
    const std::string newPath =
        Write("new.xpac", {E("a.txt", "AAA"), E("b.txt", "BBBB"), E("?", "12345")});
    const gritwheel::DiffSummary summary = DiffArchives(oldPath, newPath, Base()).Summary();
    EXPECT_EQ(summary.Counts, (std::array<std::uint64_t, 4>{1, 1, 1, 1}));
    EXPECT_EQ(summary.BytesAdded, 5u);
    EXPECT_EQ(summary.BytesRemoved, 1u);
    EXPECT_EQ(summary.BytesChanged, 4u);
    EXPECT_TRUE(summary.Different());
    EXPECT_FALSE(DiffArchives(oldPath, oldPath, Base()).Summary().Different());
}

// Entries of different sizes are changed without a read: a range past the end is never
// touched, while one of equal size is read and fails.
TEST_F(ArchiveDiffTest, DifferentSizesReadNothing) {
    using gritwheel::XpacEntry;
    const std::string oldPath = temp_ / "old.xpac";
    const std::string newPath = temp_ / "new.xpac";
    const std::uint32_t hash = PathHashOf("a.txt");
    // The offset 0x7FFFFFF0 lies far past the end of this small file, so an attempt to read the
    // entry's contents has to fail.
    WriteFile(oldPath, gritwheel::testing::RawArchive(1, {XpacEntry{hash, 0x7FFFFFF0, 100, 0, 0}}));
    WriteFile(newPath, gritwheel::testing::RawArchive(1, {XpacEntry{hash, 0x7FFFFFF0, 99, 0, 0}}));
    EXPECT_EQ(RowTexts(DiffArchives(oldPath, newPath, Base())),
              (std::vector<std::string>{R("changed", "a.txt", "7FFFFFF0/100", "7FFFFFF0/99")}));
    // Both sizes are now 100, so the sizes no longer settle the question and the contents have to
    // be read.
    WriteFile(newPath, gritwheel::testing::RawArchive(1, {XpacEntry{hash, 0x7FFFFFF0, 100, 0, 0}}));
    EXPECT_EQ(
        ThrownText<gritwheel::StreamReadError>([&] { DiffArchives(oldPath, newPath, Base()); }),
        "Stream read error");
}

TEST_F(ArchiveDiffTest, RejectedAndUnreadableOldSidesAreErrors) {
    const std::string newPath = Write("new.xpac", {E("a.txt", "AAA")});
    const std::string rejected = temp_ / "rejected.xpac";
    WriteFile(rejected, std::string(24, '\x01'));
    EXPECT_EQ(ThrownText<ArchiveRejected>([&] { DiffArchives(rejected, newPath, Base()); }),
              rejected + ": Invalid XPAC archive!");

    struct ListingCase {
        const char* What;
        std::string Text;
        std::string Reason;
    };
    const std::string entryStart = "[{\"name\": \"a.txt\", \"hash\": \"" +
                                   HexText8(PathHashOf("a.txt")) +
                                   "\", \"digest\": \"00000000000000FF\", ";
    const std::vector<ListingCase> listings = {
        {"cut short", "[ {",
         "broken JSON at byte 4 (unexpected end of input; expected string literal)"},
        {"not UTF-8", "[{\"name\": \"caf\xE9\"}]",
         "broken JSON at byte 16 (invalid string: ill-formed UTF-8 byte)"},
        {"a number beyond any", "[{\"size\": 1e400}]",
         "broken JSON at byte 15 (number overflow parsing '1e400')"},
        {"an entry that is no object", "[3]", "an entry is not an object"},
        {"an entry that is an array", "[[]]", "an entry is not an object"},
        {"name bytes of odd length",
         entryStart + "\"offset\": 16, \"size\": 3, \"name_bytes\": \"61626\"}]",
         "\"61626\" is no name_bytes"},
        {"an offset beyond 32 bits", entryStart + "\"offset\": 4294967296, \"size\": 3}]",
         "an entry has no \"offset\""},
        {"a size that is text", entryStart + "\"offset\": 16, \"size\": \"3\"}]",
         "an entry has no \"size\""},
        {"a size below zero", entryStart + "\"offset\": 16, \"size\": -3}]",
         "an entry has no \"size\""},
        {"a digest that is null",
         "[{\"name\": \"a\", \"hash\": \"0000ABCD\", \"offset\": 1, \"size\": 1, \"digest\": "
         "null}]",
         "an entry has no \"digest\" (list it with --digest)"},
        {"no digest",
         "[{\"name\": \"a.txt\", \"offset\": \"0000002C\", \"size\": 3, \"hash\": \"" +
             HexText8(PathHashOf("a.txt")) + "\"}]",
         "an entry has no \"digest\" (list it with --digest)"},
        {"bad hash",
         "[{\"name\": \"a.txt\", \"offset\": \"0000002C\", \"size\": 3, \"hash\": \"xy\"}]",
         "\"xy\" is no hash"},
    };
    const std::string listing = temp_ / "old.json";
    for (const ListingCase& c : listings) {
        SCOPED_TRACE(c.What);
        WriteFile(listing, c.Text);
        EXPECT_EQ(ThrownText<SavedListingError>([&] { DiffArchives(listing, newPath, Base()); }),
                  "\"" + listing + "\" is not a saved listing: " + c.Reason);
    }
}

// A listing opens a JSON array of objects; an archive whose first byte is "[" is an archive.
TEST_F(ArchiveDiffTest, SavedListingsAreToldFromArchives) {
    struct Case {
        const char* What;
        std::string Bytes;
        bool Listing;
    };
    gritwheel::XpacHeader bracketHeader;
    bracketHeader.FirstWord = '[';
    gritwheel::XpacHeader bracketBrace;
    bracketBrace.FirstWord = '[' | '{' << 8;
    const std::vector<Case> cases = {
        {"a listing", "[\n  {\"name\": \"a\"}\n]\n", true},
        {"an empty listing", "[]\n", true},
        {"blanks first", " \r\n\t[ {", true},
        {"more blanks first than a header holds", std::string(100, ' ') + "[]", true},
        {"a byte-order mark first", "\xEF\xBB\xBF[]", true},
        {"a byte-order mark and blanks first", "\xEF\xBB\xBF \n[]", true},
        {"an archive", BuildArchive({E("a.txt", "AAA")}, false), false},
        {"an archive whose first byte is [", gritwheel::testing::RawArchive(bracketHeader, {}),
         false},
        {"an archive whose first word reads [{", gritwheel::testing::RawArchive(bracketBrace, {}),
         false},
        {"an empty file", "", false},
        {"a text", "hello", false},
    };
    const std::string path = temp_ / "old";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        WriteFile(path, c.Bytes);
        EXPECT_EQ(gritwheel::IsSavedListing(path), c.Listing);
    }
}

// Offsets are numbers; a listing of an earlier release gives them as eight hexadecimal digits.
// Members of other names and kinds are passed over.
TEST_F(ArchiveDiffTest, SavedListingOffsetsAreNumbersOrHexadecimalTexts) {
    const std::string listing = temp_ / "old.json";
    WriteFile(listing, "[{\"name\": \"a\", \"offset\": 4294967295, \"size\": 3, \"hash\": "
                       "\"0000ABCD\", \"digest\": \"00000000000000FF\", \"more\": [1, {}]},\n"
                       " {\"name\": \"b\", \"offset\": \"0000002C\", \"zsize\": 2, \"size\": 3, "
                       "\"hash\": \"0000ABCE\", \"digest\": \"00000000000000FE\", \"other\": "
                       "[true, null, -1, 1.5, {\"x\": false}], \"flag\": true, \"none\": null, "
                       "\"fraction\": 0.5, \"below\": -3},\n"
                       " {\"name\": \"c\", \"offset\": 7, \"size\": 1, \"hash\": \"0000ABCF\", "
                       "\"digest\": \"00000000000000FD\", \"late\": false}]");
    const gritwheel::EntryTable entries = gritwheel::ReadSavedListing(listing);
    // Members it does not know, of any kind, are passed over and every entry is read.
    ASSERT_EQ(entries.Count(), 3u);
    EXPECT_EQ(entries.Entry(3).DataOffset, 7u);
    EXPECT_EQ(entries.ListedName(3), "c");
    EXPECT_EQ(entries.Entry(1).DataOffset, 0xFFFFFFFFu);
    EXPECT_EQ(entries.Entry(2).DataOffset, 0x2Cu);
    EXPECT_EQ(entries.Entry(2).ZSize, 2u);
    EXPECT_EQ(entries.ListedName(2), "b");
    EXPECT_EQ(entries.Digests[1], 0xFEu);
}

// A name that is not UTF-8 comes back from its bytes.
TEST_F(ArchiveDiffTest, SavedListingNameBytesAreTheName) {
    const std::string listing = temp_ / "old.json";
    WriteFile(listing, "[{\"name\": \"caf\\u00E9\", \"name_bytes\": \"636166E9\", \"offset\": "
                       "\"00000010\", \"size\": 3, \"hash\": \"0000ABCD\", \"digest\": "
                       "\"00000000000000FF\"}]");
    const gritwheel::EntryTable entries = gritwheel::ReadSavedListing(listing);
    ASSERT_EQ(entries.Count(), 1u);
    EXPECT_EQ(entries.ListedName(1), "caf\xE9");
    EXPECT_EQ(entries.Entry(1).DataOffset, 0x10u);
    EXPECT_EQ(entries.Entry(1).NameHash, kUnknownHash);
    EXPECT_EQ(entries.Digests[0], 0xFFu);
}

} // namespace

namespace {

struct ChangedCase {
    const char* What;
    std::vector<BuiltEntry> Old;
    std::vector<BuiltEntry> New;
    std::unordered_set<std::uint32_t> Changed; // the new archive's indices
};

const std::vector<ChangedCase> kChanged = {
    {"added", {E("a.txt", "AAA")}, {E("a.txt", "AAA"), E("b.txt", "BB")}, {2}},
    {"removed only", {E("a.txt", "AAA"), E("b.txt", "BB")}, {E("a.txt", "AAA")}, {}},
    {"changed, same size", {E("a.txt", "AAA")}, {E("a.txt", "AAB")}, {1}},
    {"changed size",
     {E("b.txt", "B"), E("a.txt", "AAA")},
     {E("b.txt", "B"), E("a.txt", "AA")},
     {2}},
    {"moved offset only",
     {E("a.txt", "AAA"), E("b.txt", "BB")},
     {E("b.txt", "BB"), E("a.txt", "AAA")},
     {}},
    {"duplicated hashes by occurrence",
     {E("a.txt", "1"), E("a.txt", "2")},
     {E("a.txt", "1"), E("a.txt", "3"), E("a.txt", "4")},
     {2, 3}},
    {"an unknown entry", {E("?", "xx"), E("a.txt", "AAA")}, {E("a.txt", "AAA"), E("?", "xy")}, {2}},
    {"old side empty", {}, {E("a.txt", "AAA"), E("?", "x")}, {1, 2}},
};

// The indices whose bits are set.
std::unordered_set<std::uint32_t> Indices(const std::vector<bool>& bits) {
    std::unordered_set<std::uint32_t> indices;
    for (std::size_t i = 0; i < bits.size(); ++i) {
        if (bits[i]) {
            indices.insert(static_cast<std::uint32_t>(i + 1));
        }
    }
    return indices;
}

TEST_F(ArchiveDiffTest, ChangedEntriesAreTheNewSidesAddedAndChangedOnes) {
    for (const ChangedCase& c : kChanged) {
        SCOPED_TRACE(c.What);
        const std::string oldPath = Write("old.xpac", c.Old);
        const std::string newPath = Write("new.xpac", c.New);
        const std::vector<bool> changed = gritwheel::ChangedEntries(oldPath, newPath, Base());
        EXPECT_EQ(changed.size(), c.New.size());
        EXPECT_EQ(Indices(changed), c.Changed);
        const std::string listing = temp_ / "old.json";
        WriteFile(listing, SavedListingOf(oldPath));
        EXPECT_EQ(Indices(gritwheel::ChangedEntries(listing, newPath, Base())), c.Changed)
            << "from the listing";
    }
}

TEST_F(ArchiveDiffTest, ChangedEntriesRaiseWhatTheDiffRaises) {
    const std::string newPath = Write("new.xpac", {E("a.txt", "AAA")});
    const std::string rejected = temp_ / "rejected.xpac";
    WriteFile(rejected, std::string(24, '\x01'));
    EXPECT_THROW(gritwheel::ChangedEntries(rejected, newPath, Base()), ArchiveRejected);
    EXPECT_THROW(gritwheel::ChangedEntries(temp_ / "missing.xpac", newPath, Base()),
                 gritwheel::CannotOpenFile);
}

} // namespace
