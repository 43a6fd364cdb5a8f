#include "catalog/ArchiveCatalog.h"

#include "CatalogFixture.h"
#include "namebase/HexText.h"
#include "platform/PathParts.h"
#include "xpac/ArchiveReader.h"
#include "xpac/ArchiveRejected.h"

#include <gtest/gtest.h>

namespace {

using gritwheel::ArchiveCatalog;
using gritwheel::ArchiveRejected;
using gritwheel::ArchiveTruncated;
using gritwheel::BuildArchive;
using gritwheel::CannotOpenFile;
using gritwheel::CatalogFolderIndex;
using gritwheel::CatalogRow;
using gritwheel::EntryType;
using gritwheel::kCatalogRoot;
using gritwheel::OpeningStopped;
using gritwheel::XpacEntry;
using gritwheel::testing::kUnknownHash;
using gritwheel::testing::NameBaseOf;
using gritwheel::testing::Named;
using gritwheel::testing::NamesOf;
using gritwheel::testing::PathHashOf;
using gritwheel::testing::RawArchive;
using gritwheel::testing::RecordingSink;
using gritwheel::testing::TempFolder;
using gritwheel::testing::ThrownText;
using gritwheel::testing::UnpackError;
using gritwheel::testing::WriteArchive;
using gritwheel::testing::WriteFile;

const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(40, 'p');

const gritwheel::NameBase& Base() {
    static const gritwheel::NameBase base =
        NameBaseOf({"a.txt", "data/b.bin", "data/sub/c.bin", "data/sub/d.bin", "other/e.txt",
                    "data//./f.bin", "ctl\t\x01name\xff.txt"});
    return base;
}

TEST(ArchiveCatalogTest, RowsHoldTheRecordsAndTheNamesTheRunResolves) {
    for (const bool bigEndian : {false, true}) {
        const TempFolder folder;
        const std::string path = WriteArchive(
            folder, {Named("a.txt", "aaaa"), Named("?1", kPng), Named("data/b.bin", "bb")},
            bigEndian);
        const ArchiveCatalog catalog(path, Base());
        RecordingSink listed;
        ASSERT_EQ(gritwheel::ListArchive(path, Base(), listed), gritwheel::RunOutcome::Completed);
        ASSERT_EQ(catalog.RowCount(), listed.rows.size());
        EXPECT_EQ(catalog.BigEndian(), bigEndian);
        EXPECT_EQ(catalog.ClaimedCount(), 3u);
        EXPECT_FALSE(catalog.TruncatedAt());
        for (CatalogRow row = 0; row < catalog.RowCount(); ++row) {
            const auto& expected = listed.rows[row];
            EXPECT_EQ(catalog.Name(row), expected.Name);
            EXPECT_EQ(catalog.Unknown(row), !expected.Known);
            EXPECT_EQ(catalog.Hash(row), expected.Entry.NameHash);
            EXPECT_EQ(catalog.Offset(row), expected.Entry.DataOffset);
            EXPECT_EQ(catalog.Size(row), expected.Entry.DataSize);
            EXPECT_EQ(catalog.ZSize(row), expected.Entry.ZSize);
            EXPECT_FALSE(catalog.OutsideArchive(row));
        }
        EXPECT_EQ(catalog.Name(1), "__Unknown/" + gritwheel::HexText8(kUnknownHash + 1));
        // Only an unknown entry's bytes are sniffed, as typed unknowns are.
        EXPECT_EQ(catalog.Type(1), EntryType::Png);
        EXPECT_EQ(catalog.Type(0), std::nullopt);
        EXPECT_EQ(catalog.TotalBytes(), 4u + kPng.size() + 2u);
    }
}

TEST(ArchiveCatalogTest, DisplayNamesAreEscapedAsListShowsThem) {
#ifdef _WIN32
    GTEST_SKIP() << "a Windows name cannot hold control bytes: the run takes it as unknown";
#endif
    const TempFolder folder;
    const std::string name = "ctl\t\x01name\xff.txt";
    const std::string path = WriteArchive(folder, {Named(name, "x")});
    const ArchiveCatalog catalog(path, Base());
    ASSERT_FALSE(catalog.Unknown(0));
    EXPECT_EQ(catalog.Name(0), name);
    EXPECT_EQ(catalog.DisplayName(0), "ctl\\t\\x01name\xff.txt");
}

TEST(ArchiveCatalogTest, FolderTreeHoldsCountsAndBytesDirectAndBelow) {
    const TempFolder folder;
    const std::string path = WriteArchive(
        folder, {Named("data/sub/c.bin", "ccc"), Named("a.txt", "a"), Named("?1", "u1"),
                 Named("data/b.bin", "bbbbb"), Named("other/e.txt", "ee"),
                 Named("data/sub/d.bin", "dddd"), Named("?2", "u22"), Named("data//./f.bin", "f")});
    const ArchiveCatalog catalog(path, Base());
    // The root's children in the order their first entry comes.
    std::vector<std::string> top;
    for (const CatalogFolderIndex child : catalog.Children(kCatalogRoot)) {
        top.push_back(catalog.FolderPath(child));
    }
    ASSERT_EQ(top, (std::vector<std::string>{"data", "__Unknown", "other"}));
    const CatalogFolderIndex data = catalog.Children(kCatalogRoot)[0];
    const CatalogFolderIndex unknown = catalog.Children(kCatalogRoot)[1];
    ASSERT_EQ(catalog.Children(data).size(), 1u);
    const CatalogFolderIndex sub = catalog.Children(data)[0];
    EXPECT_EQ(catalog.FolderPath(sub), "data/sub");
    EXPECT_EQ(catalog.Folder(sub).Parent, data);
    EXPECT_TRUE(catalog.Children(sub).empty());

    struct Expected {
        CatalogFolderIndex Folder;
        std::uint32_t Direct, Below;
        std::uint64_t DirectBytes, BytesBelow;
        std::vector<std::string> DirectRows, RowsBelow;
    };
    const std::vector<Expected> table = {
        {kCatalogRoot, 1, 8, 1, 21, {"a.txt"}, {}},
        // "data//./f.bin" is in data, as the run writes it.
        {data,
         2,
         4,
         6,
         13,
         {"data/b.bin", "data//./f.bin"},
         {"data/b.bin", "data//./f.bin", "data/sub/c.bin", "data/sub/d.bin"}},
        {sub, 2, 2, 7, 7, {"data/sub/c.bin", "data/sub/d.bin"}, {}},
        {unknown, 2, 2, 5, 5, {catalog.Name(2), catalog.Name(6)}, {}},
    };
    for (const Expected& e : table) {
        SCOPED_TRACE(catalog.FolderPath(e.Folder));
        const auto& f = catalog.Folder(e.Folder);
        EXPECT_EQ(f.DirectEntries, e.Direct);
        EXPECT_EQ(f.EntriesBelow, e.Below);
        EXPECT_EQ(f.DirectBytes, e.DirectBytes);
        EXPECT_EQ(f.BytesBelow, e.BytesBelow);
        EXPECT_EQ(NamesOf(catalog, catalog.RowsOf(e.Folder, false)), e.DirectRows);
        if (!e.RowsBelow.empty()) {
            EXPECT_EQ(NamesOf(catalog, catalog.RowsOf(e.Folder, true)), e.RowsBelow);
        }
        EXPECT_EQ(catalog.RowsOf(e.Folder, true).size(), e.Below);
    }
    EXPECT_EQ(catalog.FolderOf(0), sub);
    EXPECT_EQ(catalog.FolderOf(2), unknown);
    EXPECT_EQ(catalog.Folder(kCatalogRoot).BytesBelow, catalog.TotalBytes());
}

TEST(ArchiveCatalogTest, AnEmptyArchiveHasARootAlone) {
    const TempFolder folder;
    const ArchiveCatalog catalog(WriteArchive(folder, {}), Base());
    EXPECT_EQ(catalog.RowCount(), 0u);
    EXPECT_EQ(catalog.FolderCount(), 1u);
    EXPECT_TRUE(catalog.RowsOf(kCatalogRoot, true).empty());
}

TEST(ArchiveCatalogTest, ErrorsAreTheRunsTexts) {
    const TempFolder folder;
    RecordingSink sink;
    const std::string missing = folder / "missing.xpac";
    EXPECT_EQ(ThrownText<CannotOpenFile>([&] { ArchiveCatalog(missing, Base()); }),
              UnpackError(missing, Base(), sink));
    const std::string shortHeader = folder / "short.xpac";
    WriteFile(shortHeader, std::string(10, '\0'));
    EXPECT_EQ(ThrownText<ArchiveTruncated>([&] { ArchiveCatalog(shortHeader, Base()); }),
              UnpackError(shortHeader, Base(), sink));
    const std::string rejected = folder / "rejected.xpac";
    gritwheel::XpacHeader header;
    header.FirstWord = 1;
    header.SecondWord = 1;
    header.EntryCount = 1;
    WriteFile(rejected, RawArchive(header, {}));
    EXPECT_EQ(ThrownText<ArchiveRejected>([&] { ArchiveCatalog(rejected, Base()); }),
              ArchiveRejected(gritwheel::AbsolutePath(rejected)).what());
}

TEST(ArchiveCatalogTest, ALyingCountOpensAsFarAsTheTableIsThere) {
    const TempFolder folder;
    const std::string path = folder / "lying.xpac";
    const std::vector<XpacEntry> records = {{PathHashOf("a.txt"), 0, 4, 4, 0},
                                            {kUnknownHash, 0xFFFFFF00u, 0x1000, 0x1000, 0}};
    WriteFile(path, RawArchive(1000, records));
    const ArchiveCatalog catalog(path, Base());
    EXPECT_EQ(catalog.RowCount(), 2u);
    EXPECT_EQ(catalog.ClaimedCount(), 1000u);
    EXPECT_EQ(catalog.TruncatedAt(), 2u);
    // The listing reads the same table and ends at the same place.
    RecordingSink sink;
    EXPECT_EQ(catalog.TableEndText(),
              ThrownText<ArchiveTruncated>([&] { gritwheel::ListArchive(path, Base(), sink); }));
    EXPECT_FALSE(catalog.OutsideArchive(0));
    EXPECT_TRUE(catalog.OutsideArchive(1));
}

TEST(ArchiveCatalogTest, AHugeClaimInASparseFileStopsAtTheRowBound) {
    const TempFolder folder;
    const std::string path = folder / "sparse.xpac";
    const std::uint32_t claimed = 0x7FFFFFFF;
    gritwheel::XpacHeader header;
    header.EntryCount = claimed;
    const std::string headerBytes = RawArchive(header, {});
    gritwheel::testing::WriteSparseFile(
        path, gritwheel::kXpacHeaderSize + std::uint64_t{claimed} * gritwheel::kXpacEntrySize,
        {{0, headerBytes}});
    const std::uint32_t bound = 5000;
    const ArchiveCatalog catalog(path, Base(), {}, bound);
    EXPECT_EQ(catalog.RowCount(), bound);
    EXPECT_EQ(catalog.TruncatedAt(), bound);
    EXPECT_TRUE(gritwheel::testing::Holds(catalog.TableEndText(), std::to_string(claimed)));
}

TEST(ArchiveCatalogTest, OpeningTellsProgressAndStopsWhenTold) {
    const TempFolder folder;
    std::vector<gritwheel::BuiltEntry> entries;
    for (int i = 0; i < 10000; ++i) {
        entries.push_back(Named("?" + std::to_string(i), ""));
    }
    const std::string path = WriteArchive(folder, entries);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> told;
    const ArchiveCatalog catalog(path, Base(), [&](std::uint32_t done, std::uint32_t total) {
        told.emplace_back(done, total);
        return true;
    });
    ASSERT_GE(told.size(), 3u);
    EXPECT_EQ(told.front(), std::make_pair(0u, 10000u));
    EXPECT_EQ(told.back(), std::make_pair(10000u, 10000u));
    EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));

    std::uint32_t calls = 0;
    const std::string stopped = ThrownText<OpeningStopped>([&] {
        ArchiveCatalog(path, Base(), [&](std::uint32_t done, std::uint32_t) {
            ++calls;
            return done == 0;
        });
    });
    EXPECT_EQ(calls, 2u);
    EXPECT_TRUE(gritwheel::testing::Holds(stopped, "stopped after 4096 of 10000 entries"));
}

} // namespace
