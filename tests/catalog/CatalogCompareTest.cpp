#include "catalog/CatalogCompare.h"

#include "CatalogFixture.h"
#include "diff/ArchivePairDiff.h"
#include "diff/ContentDigest.h"
#include "diff/EntryListing.h"
#include "diff/ListRows.h"

#include <gtest/gtest.h>

namespace {

using gritwheel::ArchiveCatalog;
using gritwheel::CatalogRow;
using gritwheel::DiffStatus;
using gritwheel::RowMark;
using gritwheel::testing::NameBaseOf;
using gritwheel::testing::Named;
using gritwheel::testing::TempFolder;
using gritwheel::testing::WriteFile;

const gritwheel::NameBase& Base() {
    static const gritwheel::NameBase base =
        NameBaseOf({"a.txt", "data/b.bin", "data/sub/c.bin", "other/e.txt"});
    return base;
}

// A listing of the archive as `list --format json --digest` saves it, through list's own rows.
std::string SavedListingOf(const std::string& archivePath) {
    const gritwheel::EntryTable entries = gritwheel::ReadRecords(archivePath);
    const gritwheel::InputFile file(archivePath, gritwheel::Sharing::Readers);
    const gritwheel::RowKind kind = gritwheel::ListRowKind(true);
    std::string json = "[";
    for (std::uint32_t index = 1; index <= entries.Count(); ++index) {
        const gritwheel::XpacEntry& entry = entries.Entry(index);
        const std::string name = gritwheel::ListedName(Base(), entry.NameHash, archivePath);
        auto cells = gritwheel::ListCells(name, entry);
        cells[gritwheel::kListDigest] =
            gritwheel::Cell::Of(gritwheel::ContentDigest(file, entry.DataOffset, entry.DataSize));
        json += std::string(index == 1 ? "\n  " : ",\n  ") + gritwheel::JsonObject(kind, cells);
    }
    return json + "\n]\n";
}

TEST(CatalogCompareTest, RowsAreMarkedAddedAndChangedAsTheDiffFindsThem) {
    const TempFolder folder;
    const std::string older = folder / "old.xpac";
    WriteFile(older,
              gritwheel::BuildArchive({Named("a.txt", "1"), Named("data/b.bin", "2"),
                                       Named("data/sub/c.bin", "gone"), Named("other/e.txt", "3")},
                                      false));
    const std::string listing = folder / "old.json";
    WriteFile(listing, SavedListingOf(older));
    const std::string newer = folder / "new.xpac";
    // Same, changed in size, added, changed in its bytes alone.
    WriteFile(newer, gritwheel::BuildArchive({Named("a.txt", "1"), Named("data/b.bin", "22"),
                                              Named("?1", "new"), Named("other/e.txt", "4")},
                                             false));
    const ArchiveCatalog catalog(newer, Base());
    for (const std::string& against : {older, listing}) {
        SCOPED_TRACE(against);
        const auto marks = gritwheel::CompareWith(catalog, against);
        EXPECT_EQ(marks.Marks, (std::vector<RowMark>{RowMark::None, RowMark::Changed,
                                                     RowMark::Added, RowMark::Changed}));
        const auto& counts = marks.Summary.Counts;
        EXPECT_EQ(counts[static_cast<std::size_t>(DiffStatus::Added)], 1u);
        EXPECT_EQ(counts[static_cast<std::size_t>(DiffStatus::Removed)], 1u);
        EXPECT_EQ(counts[static_cast<std::size_t>(DiffStatus::Changed)], 2u);
        EXPECT_EQ(counts[static_cast<std::size_t>(DiffStatus::Same)], 1u);
        // The same answer as unpack's --changed-since.
        const std::vector<bool> changed = gritwheel::ChangedEntries(against, newer, Base());
        for (CatalogRow row = 0; row < catalog.RowCount(); ++row) {
            EXPECT_EQ(marks.Marks[row] != RowMark::None, changed[row]) << row;
        }
        const std::vector<CatalogRow> rows = {3, 0, 2};
        EXPECT_EQ(gritwheel::MarkedRows(marks, rows), (std::vector<CatalogRow>{3, 2}));
    }
}

TEST(CatalogCompareTest, AnOlderFileThatCannotBeReadRaisesTheDiffsError) {
    const TempFolder folder;
    const std::string newer = folder / "new.xpac";
    WriteFile(newer, gritwheel::BuildArchive({Named("a.txt", "1")}, false));
    const ArchiveCatalog catalog(newer, Base());
    const std::string missing = folder / "missing.xpac";
    std::string expected;
    try {
        gritwheel::DiffArchives(missing, newer, Base());
    } catch (const gritwheel::Error& error) {
        expected = error.what();
    }
    ASSERT_NE(expected, "");
    EXPECT_EQ(gritwheel::testing::ThrownText<gritwheel::Error>(
                  [&] { gritwheel::CompareWith(catalog, missing); }),
              expected);
}

} // namespace
