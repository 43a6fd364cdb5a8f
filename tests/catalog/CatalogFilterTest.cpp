#include "catalog/CatalogFilter.h"

#include "CatalogFixture.h"
#include "namebase/NamePattern.h"

#include <gtest/gtest.h>

namespace {

using gritwheel::ArchiveCatalog;
using gritwheel::CatalogFilter;
using gritwheel::EntryType;
using gritwheel::FilterRows;
using gritwheel::testing::NameBaseOf;
using gritwheel::testing::Named;
using gritwheel::testing::NamesOf;
using gritwheel::testing::TempFolder;
using gritwheel::testing::WriteArchive;

const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(40, 'p');
const std::string kOgg = "OggS" + std::string(40, 'o');

const gritwheel::NameBase& Base() {
    static const gritwheel::NameBase base = NameBaseOf(
        {"data/Tex/a.dds", "data/tex/b.DDS", "sound/x.ogg", "readme.txt", "data/tex/deep/c.dds"});
    return base;
}

struct FilterCase {
    const char* Label;
    CatalogFilter Filter;
    std::vector<std::string> Rows; // "?1" for the unknown PNG, "?2" for the unknown OGG
};

void PrintTo(const FilterCase& c, std::ostream* out) {
    *out << c.Label;
}

CatalogFilter F(std::string text, bool ignoreCase = false) {
    CatalogFilter filter;
    filter.Text = std::move(text);
    filter.IgnoreCase = ignoreCase;
    return filter;
}

std::vector<FilterCase> Cases() {
    CatalogFilter unknown;
    unknown.UnknownOnly = true;
    CatalogFilter png;
    png.Type = EntryType::Png;
    CatalogFilter unknownWord = F("0000ab", true);
    unknownWord.UnknownOnly = true;
    return {
        {"empty takes all",
         F(""),
         {"data/Tex/a.dds", "data/tex/b.DDS", "?1", "sound/x.ogg", "readme.txt", "?2",
          "data/tex/deep/c.dds"}},
        {"a star stays in its part", F("*.dds"), {}},
        {"a double star crosses parts", F("**.dds"), {"data/Tex/a.dds", "data/tex/deep/c.dds"}},
        {"case per the toggle",
         F("**.dds", true),
         {"data/Tex/a.dds", "data/tex/b.DDS", "data/tex/deep/c.dds"}},
        {"folders of any depth", F("data/**/c.dds"), {"data/tex/deep/c.dds"}},
        {"a set", F("data/[Tt]ex/?.*"), {"data/Tex/a.dds", "data/tex/b.DDS"}},
        {"a word anywhere in the name", F("tex"), {"data/tex/b.DDS", "data/tex/deep/c.dds"}},
        {"a word in either case",
         F("TEX", true),
         {"data/Tex/a.dds", "data/tex/b.DDS", "data/tex/deep/c.dds"}},
        {"a word is not a whole-name pattern", F("readme"), {"readme.txt"}},
        {"a word matches unknown names too", F("__Unknown/"), {"?1", "?2"}},
        {"unknown only", unknown, {"?1", "?2"}},
        {"a type", png, {"?1"}},
        {"unknown only and a word", unknownWord, {"?1", "?2"}},
        {"a pattern too matches nothing it should not", F("sound/*.ogg"), {"sound/x.ogg"}},
    };
}

class CatalogFilterTest : public ::testing::TestWithParam<FilterCase> {};

TEST_P(CatalogFilterTest, TakesTheRowsThePatternsTake) {
    const FilterCase& c = GetParam();
    const TempFolder folder;
    const ArchiveCatalog catalog(
        WriteArchive(folder,
                     {Named("data/Tex/a.dds", "1"), Named("data/tex/b.DDS", "2"), Named("?1", kPng),
                      Named("sound/x.ogg", "3"), Named("readme.txt", "4"), Named("?2", kOgg),
                      Named("data/tex/deep/c.dds", "5")}),
        Base());
    const std::vector<std::string> unknownNames = {catalog.Name(2), catalog.Name(5)};
    std::vector<std::string> expected;
    for (const std::string& name : c.Rows) {
        expected.push_back(name == "?1" ? unknownNames[0] : name == "?2" ? unknownNames[1] : name);
    }
    const auto outcome = FilterRows(catalog, catalog.AllRows(), c.Filter);
    EXPECT_EQ(outcome.Error, "");
    EXPECT_EQ(NamesOf(catalog, outcome.Rows), expected);
}

INSTANTIATE_TEST_SUITE_P(Filters, CatalogFilterTest, ::testing::ValuesIn(Cases()));

TEST(CatalogFilterRulesTest, FiltersOnlyTheRowsGivenInTheirOrder) {
    const TempFolder folder;
    const ArchiveCatalog catalog(
        WriteArchive(folder, {Named("data/Tex/a.dds", "1"), Named("data/tex/b.DDS", "2"),
                              Named("data/tex/deep/c.dds", "3")}),
        Base());
    const std::vector<gritwheel::CatalogRow> rows = {2, 0};
    EXPECT_EQ(FilterRows(catalog, rows, F("data")).Rows, rows);
}

TEST(CatalogFilterRulesTest, APatternThatCannotBeReadGivesItsTextAndNoRows) {
    const TempFolder folder;
    const ArchiveCatalog catalog(WriteArchive(folder, {Named("readme.txt", "1")}), Base());
    const std::string tooLong(gritwheel::kLongestPattern + 1, '*');
    std::string expected;
    try {
        gritwheel::NamePattern(tooLong, false);
    } catch (const gritwheel::PatternTooLong& error) {
        expected = error.what();
    }
    ASSERT_NE(expected, "");
    const auto outcome = FilterRows(catalog, catalog.AllRows(), F(tooLong));
    EXPECT_EQ(outcome.Error, expected);
    EXPECT_TRUE(outcome.Rows.empty());
    // The longest pattern taken, all double stars, still answers.
    const std::string longest(gritwheel::kLongestPattern, '*');
    EXPECT_EQ(FilterRows(catalog, catalog.AllRows(), F(longest)).Rows.size(), 1u);
}

TEST(CatalogFilterRulesTest, TotalsCountTheRowsAndTheirSizes) {
    const TempFolder folder;
    const ArchiveCatalog catalog(
        WriteArchive(folder, {Named("readme.txt", "1234"), Named("sound/x.ogg", "12")}), Base());
    const std::vector<gritwheel::CatalogRow> rows = {1};
    const auto total = gritwheel::TotalOf(catalog, rows);
    EXPECT_EQ(total.Entries, 1u);
    EXPECT_EQ(total.Bytes, 2u);
}

} // namespace
