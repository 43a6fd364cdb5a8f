// What the packer refuses: it says why, names the entry or file, and writes nothing.
#include "PackFixture.h"
#include "namebase/HexText.h"
#include "pack/PackErrors.h"
#include "platform/FileErrors.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

using namespace gritwheel;
using namespace gritwheel::testing;
namespace fs = std::filesystem;

// `Prepare` runs once the original and an empty tree exist, and before the folder is listed, so
// what it creates is not taken for something the packer wrote.
struct RefusalCase {
    std::string Name;
    // Changes the tree below `tree` and may point the new file elsewhere; gets the folder.
    std::function<void(const TempFolder& folder, const std::string& tree, std::string& newPath)>
        Prepare;
    // Only a part is compared, so the wording around it can change without breaking the case.
    std::string Message; // a part of the message
    bool Add = false;
};

void PrintTo(const RefusalCase& c, std::ostream* out) {
    *out << c.Name;
}

const std::vector<std::string> kNames = {"packed.bin", "plain.txt", "high.bin", "clash.txt"};

// plain.txt and packed.bin, stored with a ZSize of its own; high.bin ends beyond 4 GiB.
ArchiveLayout Sample() {
    ArchiveLayout layout;
    // Three records end at 24 + 3 * 20 = 84, where plain.txt starts. The offset of high.bin still
    // fits 32 bits, but its data ends at 4294967312, so anything placed after it gets an offset
    // that does not fit.
    layout.Entries = {{{PathHashOf("plain.txt"), 84, 5, 5, 0}, "plain"},
                      {{PathHashOf("packed.bin"), 89, 4, 9, 0}, "zzzz"},
                      {{PathHashOf("high.bin"), 0xFFFFFFF0u, 0x20, 0x20, 0}, std::string(32, 'h')}};
    return layout;
}

// The folder's files by name and size, and the original's time stamp: the archive is sparse
// and 4 GiB long, too long to read whole in every case.
std::vector<std::string> Listing(const TempFolder& folder) {
    std::vector<std::string> listing;
    for (const auto& item : fs::recursive_directory_iterator(folder.Path())) {
        listing.push_back(item.path().string() + " " +
                          (item.is_regular_file() ? std::to_string(item.file_size()) : "folder"));
    }
    // Directory iteration has no fixed order, so the lines are sorted before two listings can be
    // compared. The time stamp is added afterwards and stays last.
    std::sort(listing.begin(), listing.end());
    // Sizes would not show an original rewritten at the same length; its time stamp does.
    listing.push_back(std::to_string(
        fs::last_write_time(folder.Path() / "game.xpac").time_since_epoch().count()));
    return listing;
}

std::vector<RefusalCase> RefusalCases() {
    return {
        {"a changed entry that may be compressed",
         [](const TempFolder&, const std::string& tree, std::string&) {
             WriteFile(tree + "/packed.bin", "new!");
         },
         "\"packed.bin\" changed, but entry 2 of 3 \"packed.bin\""},
        {"the original as the new file",
         [](const TempFolder& folder, const std::string&, std::string& newPath) {
             newPath = folder / "game.xpac";
         },
         "is the original archive itself"},
        {"a hard link to the original as the new file",
         [](const TempFolder& folder, const std::string&, std::string& newPath) {
             fs::create_hard_link(folder / "game.xpac", folder / "link.xpac");
             newPath = folder / "link.xpac";
         },
         "is the original archive itself"},
#ifndef _WIN32
        // A Windows user needs a right of its own to make symbolic links.
        {"a symbolic link to the original as the new file",
         [](const TempFolder& folder, const std::string&, std::string& newPath) {
             fs::create_symlink(folder / "game.xpac", folder / "link.xpac");
             newPath = folder / "link.xpac";
         },
         "is the original archive itself"},
#endif
        {"an offset beyond 4 GiB - 1",
         [](const TempFolder&, const std::string& tree, std::string&) {
             WriteFile(tree + "/plain.txt", "longer than before");
         },
         "entry 1 of 3 \"plain.txt\" would start at byte 4294967312"},
        {"an offset beyond 4 GiB - 1, counted without the added files",
         [](const TempFolder&, const std::string& tree, std::string&) {
             WriteFile(tree + "/extra.txt", "added, which moves every entry");
         },
         "entry 3 of 3 \"high.bin\" would start at byte", true},
        {"an added file whose hash an entry has",
         [](const TempFolder&, const std::string& tree, std::string&) {
             fs::create_directory(tree + "/__Unknown");
             WriteFile(tree + "/__Unknown/" + HexText8(PathHashOf("plain.txt")), "plain");
         },
         "its hash", true},
    };
}

class Refusal : public ::testing::TestWithParam<RefusalCase> {};

// Apart from what `Prepare` writes the tree is empty, which is no reason to refuse: entries
// without a file are taken from the original.
TEST_P(Refusal, SaysWhyAndWritesNothing) {
    const RefusalCase& c = GetParam();
    const TempFolder folder;
    const std::string original = folder / "game.xpac";
    WriteLayout(original, Sample());
    const NameBase base = NameBaseOf(kNames);
    const std::string tree = folder / "tree";
    fs::create_directories(tree);
    std::string newPath = folder / "new.xpac";
    c.Prepare(folder, tree, newPath);
    const std::vector<std::string> before = Listing(folder);
    EXPECT_TRUE(Holds(ThrownText<PackRefusal>([&] { Pack(original, tree, newPath, base, c.Add); }),
                      c.Message));
    // Equal listings mean that no new archive or temporary file stayed behind, that a link kept
    // its size and that the original was not written to.
    EXPECT_EQ(Listing(folder), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, Refusal, ::testing::ValuesIn(RefusalCases()));

#ifndef _WIN32
// A file or folder that the packer may not read: made by a child process that gives up its
// rights as POSIX lets it (setuid), since the owner reads whatever the permissions say.
TEST(Refusal, AFileOfTheTreeThatCannotBeReadEndsThePackAndNamesIt) {
    const TempFolder folder;
    fs::permissions(folder.Path(), fs::perms::all);
    const std::string original = folder / "game.xpac";
    WriteLayout(original, Sample());
    const std::string tree = folder / "tree";
    fs::create_directories(tree);
    WriteFile(tree + "/plain.txt", "other");
    fs::permissions(tree + "/plain.txt", fs::perms::none);
    fs::permissions(tree, fs::perms::all);
    const NameBase base = NameBaseOf(kNames);
    const std::vector<std::string> before = Listing(folder);
    const ChildReport report = RunInChild([&] {
        BecomeNobody();
        return ThrownText<CannotOpenFile>([&] { Pack(original, tree, folder / "new.xpac", base); });
    });
    ASSERT_TRUE(report.Returned) << report.Text;
    EXPECT_TRUE(StartsWith(report.Text, "Cannot open file \"" + tree + "/plain.txt\"."))
        << report.Text;
    EXPECT_EQ(Listing(folder), before);
}

TEST(Refusal, AFolderOfTheTreeThatCannotBeReadIsNamed) {
    const TempFolder folder;
    fs::permissions(folder.Path(), fs::perms::all);
    const std::string original = folder / "game.xpac";
    WriteLayout(original, Sample());
    const std::string tree = folder / "tree";
    fs::create_directories(tree + "/data/locked/inner");
    WriteFile(tree + "/data/locked/inner/plain.txt", "other");
    fs::permissions(tree, fs::perms::all);
    fs::permissions(tree + "/data", fs::perms::all);
    fs::permissions(tree + "/data/locked", fs::perms::none);
    const NameBase base = NameBaseOf(kNames);
    const ChildReport report = RunInChild([&] {
        BecomeNobody();
        return ThrownText<CannotOpenFolder>(
            [&] { Pack(original, tree, folder / "new.xpac", base); });
    });
    fs::permissions(tree + "/data/locked", fs::perms::owner_all);
    ASSERT_TRUE(report.Returned) << report.Text;
    EXPECT_TRUE(StartsWith(report.Text, "Cannot open folder \"" + tree + "/data/locked\"."))
        << report.Text;
    EXPECT_FALSE(fs::exists(folder / "new.xpac"));
}

#endif

} // namespace
