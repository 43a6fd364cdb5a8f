#include "catalog/CatalogSelection.h"

#include "CatalogFixture.h"
#include "namebase/HexText.h"
#include "support/TreeSnapshot.h"

#include <gtest/gtest.h>

namespace {

using gritwheel::ArchiveCatalog;
using gritwheel::CatalogRow;
using gritwheel::RunOutcome;
using gritwheel::UnpackRows;
using gritwheel::testing::kUnknownHash;
using gritwheel::testing::NameBaseOf;
using gritwheel::testing::Named;
using gritwheel::testing::RecordingSink;
using gritwheel::testing::TempFolder;
using gritwheel::testing::Tree;
using gritwheel::testing::TreeSnapshot;
using gritwheel::testing::WriteArchive;

const gritwheel::NameBase& Base() {
    static const gritwheel::NameBase base =
        NameBaseOf({"a.txt", "data/b.bin", "data/sub/c.bin", "other/e.txt"});
    return base;
}

TEST(CatalogSelectionTest, UnpackingRowsWritesTheirEntriesAlone) {
    const TempFolder folder;
    const std::string path = WriteArchive(
        folder, {Named("a.txt", "aaaa"), Named("data/b.bin", "bb"), Named("?1", "unknown"),
                 Named("data/sub/c.bin", "ccc"), Named("other/e.txt", "e")});
    const ArchiveCatalog catalog(path, Base());
    const TempFolder out;
    RecordingSink sink;
    const std::vector<CatalogRow> rows = {3, 2};
    ASSERT_EQ(UnpackRows(catalog, rows, out.Path().string(), sink), RunOutcome::Completed);
    const std::string unknown = "a/__Unknown/" + gritwheel::HexText8(kUnknownHash + 1);
    EXPECT_EQ(TreeSnapshot(out.Path()), (Tree{{"a/", ""},
                                              {"a/__Unknown/", ""},
                                              {unknown, "unknown"},
                                              {"a/data/", ""},
                                              {"a/data/sub/", ""},
                                              {"a/data/sub/c.bin", "ccc"}}));
    ASSERT_EQ(sink.rows.size(), 2u);
    EXPECT_EQ(sink.rows[0].Index, 3u);
    EXPECT_EQ(sink.rows[1].Index, 4u);
}

TEST(CatalogSelectionTest, TheOtherEntriesBytesAreNotRead) {
    // An entry whose range lies far beyond the archive's end fails a run that copies it; left
    // out, it costs nothing.
    const TempFolder folder;
    const std::string path = folder / "a.xpac";
    const std::vector<gritwheel::XpacEntry> records = {
        {gritwheel::testing::PathHashOf("a.txt"), 0, 4, 4, 0},
        {gritwheel::testing::PathHashOf("data/b.bin"), 0x7FFFFFF0u, 0x100000, 0x100000, 0}};
    gritwheel::testing::WriteFile(path, gritwheel::testing::RawArchive(2, records));
    const ArchiveCatalog catalog(path, Base());
    ASSERT_TRUE(catalog.OutsideArchive(1));
    RecordingSink sink;
    const TempFolder out;
    ASSERT_NE(gritwheel::testing::UnpackError(path, Base(), sink), "none");
    const std::vector<CatalogRow> rows = {0};
    EXPECT_EQ(UnpackRows(catalog, rows, out.Path().string(), sink), RunOutcome::Completed);
    EXPECT_EQ(gritwheel::testing::FilesBelow(out.Path()).size(), 1u);
}

// Records the names of the entries a run leaves out.
class SkipRecorder : public RecordingSink {
public:
    void EntrySkipped(const gritwheel::EntryReport& report) override {
        skipped.push_back(report.Name);
    }
    std::vector<std::string> skipped;
};

TEST(CatalogSelectionTest, TypedUnknownsSniffOnlyThePickedEntries) {
    // A skipped unknown entry's name would carry the type's extension had its bytes been read.
    const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(40, 'p');
    const TempFolder folder;
    const ArchiveCatalog catalog(
        WriteArchive(folder, {Named("?1", png), Named("?2", png), Named("a.txt", "a")}), Base());
    const TempFolder out;
    SkipRecorder sink;
    gritwheel::UnpackOptions options;
    options.TypedUnknowns = true;
    const std::vector<CatalogRow> rows = {1};
    ASSERT_EQ(UnpackRows(catalog, rows, out.Path().string(), sink, options), RunOutcome::Completed);
    ASSERT_EQ(sink.rows.size(), 1u);
    EXPECT_EQ(sink.rows[0].Name, catalog.Name(1) + ".png");
    EXPECT_EQ(sink.skipped, (std::vector<std::string>{catalog.Name(0), "a.txt"}));
}

TEST(CatalogSelectionTest, TheSelectionPicksTheRowsEntriesByIndex) {
    const TempFolder folder;
    const ArchiveCatalog catalog(
        WriteArchive(folder, {Named("a.txt", "1"), Named("data/b.bin", "2"), Named("?1", "3")}),
        Base());
    const std::vector<CatalogRow> rows = {2, 0};
    const auto selection = gritwheel::SelectionOf(catalog, rows);
    ASSERT_TRUE(selection.Picked);
    EXPECT_EQ(*selection.Picked, (std::vector<bool>{true, false, true}));
    EXPECT_TRUE(selection.LeavesOut());
    EXPECT_EQ(*gritwheel::SelectionOf(catalog, {}).Picked, (std::vector<bool>(3, false)));
}

} // namespace
