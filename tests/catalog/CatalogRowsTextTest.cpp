#include "catalog/CatalogRowsText.h"

#include "CatalogFixture.h"
#include "namebase/HexText.h"

#include <gtest/gtest.h>

namespace {

using gritwheel::ArchiveCatalog;
using gritwheel::CatalogRow;
using gritwheel::HexText8;
using gritwheel::testing::kUnknownHash;
using gritwheel::testing::NameBaseOf;
using gritwheel::testing::Named;
using gritwheel::testing::PathHashOf;
using gritwheel::testing::TempFolder;
using gritwheel::testing::WriteArchive;

TEST(CatalogRowsTextTest, RowsAreWrittenAsListWritesTsv) {
    // A backslash, which list escapes, in a name that either path form writes as it stands.
    const std::string odd = "dir/back\\slash.txt";
    const auto base = NameBaseOf({"a.txt", odd});
    const TempFolder folder;
    const ArchiveCatalog catalog(
        WriteArchive(folder, {Named("a.txt", "aaaa"), Named("?1", "uu"), Named(odd, "o")}), base);
    const std::vector<CatalogRow> rows = {2, 1};
    // Three records of 20 bytes behind the 24-byte header: the data starts at 0x54.
    const std::string expected = "name\toffset\tzsize\tsize\thash\n"
                                 "dir/back\\\\slash.txt\t0000005A\t0\t1\t" +
                                 HexText8(PathHashOf(odd)) + "\n" + "__Unknown/" +
                                 HexText8(kUnknownHash + 1) + "\t00000058\t0\t2\t" +
                                 HexText8(kUnknownHash + 1) + "\n";
    EXPECT_EQ(gritwheel::RowsAsTsv(catalog, rows), expected);
    EXPECT_EQ(gritwheel::RowsAsTsv(catalog, {}), "name\toffset\tzsize\tsize\thash\n");
}

} // namespace
