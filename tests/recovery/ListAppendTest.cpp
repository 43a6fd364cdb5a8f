// New names at the end of the list, every old byte kept.
#include "recovery/ListAppend.h"

#include "platform/FileErrors.h"
#include "support/CoreFixture.h"

#include <gtest/gtest.h>

namespace gritwheel {
namespace {

using testing::ReadFile;
using testing::TempFolder;
using testing::WriteFile;

struct AppendCase {
    const char* Label;
    std::string Old;
    std::string Expected;
};

void PrintTo(const AppendCase& row, std::ostream* out) {
    *out << row.Label;
}

class AppendLinesTest : public ::testing::TestWithParam<AppendCase> {};

TEST_P(AppendLinesTest, KeepsEveryOldByteAndEndsNewLinesAsTheFileDoes) {
    TempFolder folder;
    const std::string list = folder / "names.list";
    WriteFile(list, GetParam().Old);
    AppendLinesToList(list, {"new/a.dds", "new/b.dds"});
    EXPECT_EQ(ReadFile(list), GetParam().Expected) << GetParam().Label;
    EXPECT_EQ(testing::NamesIn(folder.Path()), (std::vector<std::string>{"names.list"}));
}

INSTANTIATE_TEST_SUITE_P(
    Lists, AppendLinesTest,
    ::testing::Values(AppendCase{"lf", "a.txt\nb.txt\n", "a.txt\nb.txt\nnew/a.dds\nnew/b.dds\n"},
                      AppendCase{"crlf without a last break", "a.txt\r\n b.txt ",
                                 "a.txt\r\n b.txt \r\nnew/a.dds\r\nnew/b.dds\r\n"},
                      AppendCase{"cr", "a.txt\rb.txt\r", "a.txt\rb.txt\rnew/a.dds\rnew/b.dds\r"},
                      AppendCase{"empty lines kept", "\n\nx\n\n",
                                 "\n\nx\n\nnew/a.dds\nnew/b.dds\n"},
                      AppendCase{"empty file", "", "new/a.dds\nnew/b.dds\n"},
                      AppendCase{"bytes that are not utf-8", "caf\xE9.txt\n",
                                 "caf\xE9.txt\nnew/a.dds\nnew/b.dds\n"}),
    [](const auto& row) { return "case" + std::to_string(row.index); });

TEST(AppendLinesTest, AListWithANulIsLeftAsItWas) {
    TempFolder folder;
    const std::string list = folder / "names.list";
    const std::string old("a.txt\n\0hidden\n", 14);
    WriteFile(list, old);
    EXPECT_THROW(AppendLinesToList(list, {"new/a.dds"}), ListNotAppendable);
    EXPECT_EQ(ReadFile(list), old);
}

TEST(AppendLinesTest, AMissingListIsAnOpenErrorAndNothingIsMade) {
    TempFolder folder;
    EXPECT_THROW(AppendLinesToList(folder / "none.list", {"new/a.dds"}), CannotOpenFile);
    EXPECT_TRUE(testing::NamesIn(folder.Path()).empty());
}

TEST(AppendLinesTest, NothingToAddLeavesTheFileUntouched) {
    TempFolder folder;
    EXPECT_NO_THROW(AppendLinesToList(folder / "none.list", {}));
    EXPECT_TRUE(testing::NamesIn(folder.Path()).empty());
}

#ifndef _WIN32
TEST(AppendLinesTest, TheNewListKeepsTheOldOnesPermissions) {
    TempFolder folder;
    const std::string list = folder / "names.list";
    WriteFile(list, "a.txt\n");
    std::filesystem::permissions(list, std::filesystem::perms::owner_read |
                                           std::filesystem::perms::owner_write |
                                           std::filesystem::perms::group_read);
    AppendLinesToList(list, {"new/a.dds"});
    EXPECT_EQ(std::filesystem::status(list).permissions(), std::filesystem::perms::owner_read |
                                                               std::filesystem::perms::owner_write |
                                                               std::filesystem::perms::group_read);
    EXPECT_EQ(ReadFile(list), "a.txt\nnew/a.dds\n");
}

TEST(AppendLinesTest, AListReachedThroughALinkGrowsWhereItLies) {
    TempFolder folder;
    std::filesystem::create_directory(folder / "real");
    const std::string list = folder / "real/names.list";
    WriteFile(list, "a.txt\n");
    const std::string link = folder / "names.list";
    std::filesystem::create_symlink("real/names.list", link);
    AppendLinesToList(link, {"new/a.dds"});
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadFile(list), "a.txt\nnew/a.dds\n");
    EXPECT_EQ(testing::NamesIn(folder / "real"), (std::vector<std::string>{"names.list"}));
}
#endif

TEST(ChooseNamesTest, OnlyAHashsOneNameAndMadeOnesOnlyWhenAccepted) {
    const NameList lines{"old/a.dds", "old/b.dds"};
    const std::vector<FoundName> found = {
        {1, "seen/one.dds", Rule::Seen, "x"}, {2, "made/two.dds", Rule::NumberRun, "list:x"},
        {3, "twin/a.dds", Rule::Seen, "x"},   {3, "twin/b.dds", Rule::ExtensionSwap, "x"},
        {4, "old/a.dds", Rule::Seen, "x"},
    };
    AppendChoice seenOnly = ChooseNamesToAppend(found, lines, false);
    EXPECT_EQ(seenOnly.Names, (std::vector<std::string>{"seen/one.dds"}));
    EXPECT_EQ(seenOnly.AlreadyThere, 1u);
    EXPECT_EQ(seenOnly.Conflicts, 1u);
    EXPECT_EQ(seenOnly.MadeLeftOut, 1u);
    AppendChoice all = ChooseNamesToAppend(found, lines, true);
    EXPECT_EQ(all.Names, (std::vector<std::string>{"seen/one.dds", "made/two.dds"}));
    EXPECT_EQ(all.Conflicts, 1u);
    EXPECT_EQ(all.MadeLeftOut, 0u);
}

} // namespace
} // namespace gritwheel
