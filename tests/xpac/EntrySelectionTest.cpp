// Which entries a run takes: the selection the run consults, over listed and written entries.
#include "xpac/EntrySelection.h"

#include "support/CoreFixture.h"
#include "xpac/UnpackRun.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <map>

namespace gritwheel {
namespace {

using testing::FilesBelow;
using testing::NameBaseOf;
using testing::PathHashOf;
using testing::RecordingSink;
using testing::TempFolder;
using testing::WriteFile;

const std::string kDds = "DDS |dds";
const std::string kPng = "\x89PNG\r\n\x1A\n|png";

// Entries 1 to 6; the last two unknown.
const std::vector<std::string> kNames = {"data/cars/red/car.dds", "data/Cars/Blue/CAR.DDS",
                                         "data/car1.dds", "readme.txt"};

std::vector<BuiltEntry> Entries() {
    return {{PathHashOf(kNames[0]), kDds, 0, 0},
            {PathHashOf(kNames[1]), kDds, 0, 0},
            {PathHashOf(kNames[2]), kPng, 0, 0},
            {PathHashOf(kNames[3]), "read me", 0, 0},
            {0x0000ABCD, kPng, 0, 0},
            {0x0000BCDE, "plain text", 0, 0}};
}

// A skipped entry is one the sink heard of as skipped.
class SkipCounter : public RecordingSink {
public:
    void EntrySkipped(const EntryReport& report) override { skipped.push_back(report.Index); }
    std::vector<std::uint32_t> skipped;
};

struct SelectionCase {
    const char* What;
    EntrySelection Selection;
    std::vector<std::uint32_t> Taken;
};

std::vector<SelectionCase> Cases() {
    std::vector<SelectionCase> cases;
    cases.push_back({"the default takes all", {}, {1, 2, 3, 4, 5, 6}});
    EntrySelection only;
    only.Only = {"**/car.dds"};
    cases.push_back({"a pattern across folders", only, {1}});
    EntrySelection ignoringCase = only;
    ignoringCase.IgnoreCase = true;
    cases.push_back({"the same ignoring case", ignoringCase, {1, 2}});
    EntrySelection several;
    several.Only = {"data/**", "readme.txt"};
    several.Exclude = {"**.dds"};
    cases.push_back({"several Only, one Exclude, case kept", several, {2, 4}});
    EntrySelection unknown;
    unknown.UnknownOnly = true;
    cases.push_back({"unknown only", unknown, {5, 6}});
    EntrySelection unknownName;
    unknownName.Only = {"__Unknown/0000ABCD"};
    cases.push_back({"an unknown entry by its name", unknownName, {5}});
    EntrySelection png;
    png.Types = {EntryType::Png};
    cases.push_back({"a type, named or not", png, {3, 5}});
    EntrySelection types;
    types.Types = {EntryType::Text, EntryType::Dds};
    types.UnknownOnly = true;
    cases.push_back({"types and unknown only", types, {6}});
    EntrySelection changed;
    changed.Changed = std::vector<bool>{false, true, false, true, true, false};
    cases.push_back({"a changed set", changed, {2, 4, 5}});
    EntrySelection changedNone;
    changedNone.Changed.emplace(6, false);
    cases.push_back({"an empty changed set takes none", changedNone, {}});
    EntrySelection changedShort;
    changedShort.Changed = std::vector<bool>{true, true};
    cases.push_back({"a set shorter than the table takes none beyond it", changedShort, {1, 2}});
    EntrySelection changedAndName = changed;
    changedAndName.Exclude = {"readme.*"};
    cases.push_back({"a changed set and a pattern", changedAndName, {2, 5}});
    EntrySelection picked;
    picked.Picked = std::vector<bool>{true, false, false, false, false, true};
    cases.push_back({"entries picked one by one", picked, {1, 6}});
    EntrySelection pickedNone;
    pickedNone.Picked.emplace(6, false);
    cases.push_back({"none picked takes none", pickedNone, {}});
    EntrySelection pickedShort;
    pickedShort.Picked = std::vector<bool>{false, true};
    cases.push_back({"a pick shorter than the table takes none beyond it", pickedShort, {2}});
    EntrySelection pickedAndChanged = changed;
    pickedAndChanged.Picked = std::vector<bool>{true, true, true, true, false, false};
    cases.push_back({"picked and changed both", pickedAndChanged, {2, 4}});
    return cases;
}

class EntrySelectionTest : public ::testing::TestWithParam<SelectionCase> {};

TEST_P(EntrySelectionTest, ListTellsTheTakenEntriesAndSkipsTheRest) {
    const SelectionCase& c = GetParam();
    const TempFolder folder;
    const std::string archive = folder / "game.xpac";
    WriteFile(archive, BuildArchive(Entries(), false));
    SkipCounter sink;
    ASSERT_EQ(ListArchive(archive, NameBaseOf(kNames), sink, c.Selection), RunOutcome::Completed);
    std::vector<std::uint32_t> taken;
    for (const testing::Row& row : sink.rows) {
        taken.push_back(row.Index);
    }
    EXPECT_EQ(taken, c.Taken);
    EXPECT_EQ(taken.size() + sink.skipped.size(), 6u);
    EXPECT_EQ(c.Selection.LeavesOut(), c.Taken.size() != 6);
}

TEST_P(EntrySelectionTest, UnpackWritesTheSameEntriesOnEveryWriterCount) {
    const SelectionCase& c = GetParam();
    for (const unsigned jobs : {1u, 4u}) {
        SCOPED_TRACE(jobs);
        const TempFolder folder;
        const std::string archive = folder / "game.xpac";
        WriteFile(archive, BuildArchive(Entries(), false));
        SkipCounter sink;
        const UnpackOptions options{.Jobs = jobs, .Selection = c.Selection};
        ASSERT_EQ(UnpackArchive(archive, NameBaseOf(kNames), sink, options), RunOutcome::Completed);
        std::vector<std::uint32_t> written;
        for (const testing::Row& row : sink.rows) {
            written.push_back(row.Index);
        }
        EXPECT_EQ(written, c.Taken);
        const std::filesystem::path root = folder / "game";
        EXPECT_EQ(std::filesystem::exists(root) ? FilesBelow(root).size() : 0, c.Taken.size());
    }
}

INSTANTIATE_TEST_SUITE_P(Selections, EntrySelectionTest, ::testing::ValuesIn(Cases()));

TEST(TypedUnknownsTest, UnknownEntriesTakeTheirTypesExtensionAndNamedOnesKeepTheirNames) {
    for (const bool typed : {false, true}) {
        SCOPED_TRACE(typed);
        const TempFolder folder;
        const std::string archive = folder / "game.xpac";
        WriteFile(archive, BuildArchive({{PathHashOf("data/car1.dds"), kPng, 0, 0},
                                         {0x0000ABCD, kPng, 0, 0},
                                         {0x0000BCDE, std::string("\x01\x02", 2), 0, 0}},
                                        false));
        RecordingSink sink;
        const UnpackOptions options{.Jobs = 1, .TypedUnknowns = typed};
        ASSERT_EQ(UnpackArchive(archive, NameBaseOf({"data/car1.dds"}), sink, options),
                  RunOutcome::Completed);
        const std::map<std::string, std::string> expected =
            typed ? std::map<std::string, std::string>{{"data/car1.dds", kPng},
                                                       {"__Unknown/0000ABCD.png", kPng},
                                                       {"__Unknown/0000BCDE", "\x01\x02"}}
                  : std::map<std::string, std::string>{{"data/car1.dds", kPng},
                                                       {"__Unknown/0000ABCD", kPng},
                                                       {"__Unknown/0000BCDE", "\x01\x02"}};
        EXPECT_EQ(FilesBelow(folder / "game"), expected);
        ASSERT_EQ(sink.rows.size(), 3u);
        EXPECT_EQ(sink.rows[1].Name, typed ? "__Unknown/0000ABCD.png" : "__Unknown/0000ABCD");
    }
}

TEST(TypeNamedTest, TakesEachShortNameInEitherCaseAndNothingElse) {
    for (int t = 0; t < static_cast<int>(EntryType::Unknown); ++t) {
        const auto type = static_cast<EntryType>(t);
        std::string lower(TypeName(type));
        for (char& c : lower) {
            c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        }
        EXPECT_EQ(TypeNamed(TypeName(type)), type);
        EXPECT_EQ(TypeNamed(lower), type);
    }
    for (const std::string_view other : {"?", "", "dd", "ddss", "png "}) {
        EXPECT_FALSE(TypeNamed(other).has_value()) << other;
    }
}

} // namespace
} // namespace gritwheel
