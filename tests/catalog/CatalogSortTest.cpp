#include "catalog/CatalogSort.h"

#include "CatalogFixture.h"

#include <gtest/gtest.h>

namespace {

using gritwheel::ArchiveCatalog;
using gritwheel::CatalogColumn;
using gritwheel::CatalogRow;
using gritwheel::SortRows;
using gritwheel::testing::NameBaseOf;
using gritwheel::testing::Named;
using gritwheel::testing::TempFolder;
using gritwheel::testing::WriteArchive;

const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(40, 'p');

const gritwheel::NameBase& Base() {
    static const gritwheel::NameBase base = NameBaseOf({"b.txt", "a.txt", "c.txt", "B.txt"});
    return base;
}

// Rows 0..5: b.txt (3 bytes), a.txt (1), ?1 PNG (48), c.txt (1), B.txt (3), ?2 none (1).
class CatalogSortTest : public ::testing::Test {
protected:
    CatalogSortTest()
        : catalog_(
              WriteArchive(folder_, {Named("b.txt", "bbb"), Named("a.txt", "a"), Named("?1", kPng),
                                     Named("c.txt", "c"), Named("B.txt", "BBB"), Named("?2", "z")}),
              Base()) {}

    std::vector<CatalogRow> Sorted(CatalogColumn column, bool descending,
                                   std::vector<CatalogRow> rows = {0, 1, 2, 3, 4, 5}) {
        SortRows(catalog_, rows, column, descending);
        return rows;
    }

    TempFolder folder_;
    ArchiveCatalog catalog_;
};

TEST_F(CatalogSortTest, EachColumnSortsBothWaysKeepingEqualsInTheirOrder) {
    struct SortCase {
        CatalogColumn Column;
        bool Descending;
        std::vector<CatalogRow> Rows;
    };
    const std::vector<SortCase> table = {
        // Bytes: "B" < "_" < "a"; the unknown names are "__Unknown/...".
        {CatalogColumn::Name, false, {4, 2, 5, 1, 0, 3}},
        {CatalogColumn::Name, true, {3, 0, 1, 5, 2, 4}},
        {CatalogColumn::Size, false, {1, 3, 5, 0, 4, 2}},
        {CatalogColumn::Size, true, {2, 0, 4, 1, 3, 5}},
        // Rows without a type first.
        {CatalogColumn::Type, false, {0, 1, 3, 4, 2, 5}},
        {CatalogColumn::Type, true, {5, 2, 0, 1, 3, 4}},
    };
    for (const SortCase& c : table) {
        SCOPED_TRACE(std::string(gritwheel::ColumnName(c.Column)) +
                     (c.Descending ? " down" : " up"));
        EXPECT_EQ(Sorted(c.Column, c.Descending), c.Rows);
    }
}

TEST_F(CatalogSortTest, OffsetsHashesAndZSizesFollowTheRecords) {
    for (const CatalogColumn column :
         {CatalogColumn::Offset, CatalogColumn::Hash, CatalogColumn::ZSize}) {
        for (const bool descending : {false, true}) {
            const auto rows = Sorted(column, descending, {5, 3, 1, 0, 2, 4});
            const auto key = [&](CatalogRow row) -> std::uint64_t {
                return column == CatalogColumn::Offset ? catalog_.Offset(row)
                       : column == CatalogColumn::Hash ? catalog_.Hash(row)
                                                       : catalog_.ZSize(row);
            };
            for (std::size_t i = 1; i < rows.size(); ++i) {
                EXPECT_TRUE(descending ? key(rows[i - 1]) >= key(rows[i])
                                       : key(rows[i - 1]) <= key(rows[i]));
            }
        }
    }
}

TEST_F(CatalogSortTest, ASecondSortKeepsTheFirstAmongEquals) {
    // By name, then by size: equal sizes stay in name order.
    auto rows = Sorted(CatalogColumn::Name, false);
    SortRows(catalog_, rows, CatalogColumn::Size, false);
    EXPECT_EQ(rows, (std::vector<CatalogRow>{5, 1, 3, 4, 0, 2}));
}

} // namespace
