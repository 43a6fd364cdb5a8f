// What a run may write where the output tree holds links, and how many folders it keeps open.
#include "namebase/HexText.h"
#include "platform/FileErrors.h"
#include "support/CoreFixture.h"
#include "xpac/OutputFiles.h"
#include "xpac/UnpackRun.h"

#include <functional>
#include <gtest/gtest.h>

namespace gritwheel {
namespace {

#ifndef _WIN32
namespace fs = std::filesystem;
using testing::PathHashOf;
using testing::TempFolder;
using testing::Tree;
using testing::TreeSnapshot;
using testing::WriteFile;

// Calls `before` with each entry's index as the run is about to write it.
class SteppingSink : public testing::RecordingSink {
public:
    explicit SteppingSink(std::function<void(std::uint32_t)> before) : before_(std::move(before)) {}
    void EntryStarting(const EntryReport& report) override {
        RecordingSink::EntryStarting(report);
        before_(report.Index);
    }

private:
    std::function<void(std::uint32_t)> before_;
};

constexpr PathHash kUnknownHash = 0x0000ABCD;

struct LinkCase {
    const char* name;
    // Entries as (name, data); a name of "?" is one the base does not know.
    std::vector<std::pair<std::string, std::string>> entries;
    // Run on the output root before the run, and before each entry with its index.
    std::function<void(const fs::path& root)> prepare;
    std::function<void(const fs::path& root, std::uint32_t index)> beforeEntry;
    // Empty when the run completes; else the entry path the refusal names, and the reason.
    std::string refusedPath;
    int reason = 0;
    Tree expectedTree; // below the output root
};

void PrintTo(const LinkCase& c, std::ostream* out) {
    *out << c.name;
}

const std::string kUnknownPath = "__Unknown/" + HexText8(kUnknownHash);

std::vector<LinkCase> LinkCases() {
    const auto nothing = [](const fs::path&) {};
    const auto never = [](const fs::path&, std::uint32_t) {};
    return {
        {"FolderLink",
         {{"data/one.bin", "one"}},
         [](const fs::path& root) { fs::create_directory_symlink("../outside", root / "data"); },
         never,
         "data/one.bin",
         ELOOP,
         {{"data", "link to ../outside"}}},
        {"UnknownFolderLink",
         {{"?", "secret"}},
         [](const fs::path& root) {
             fs::create_directory_symlink("../outside", root / "__Unknown");
         },
         never,
         kUnknownPath,
         ELOOP,
         {{"__Unknown", "link to ../outside"}}},
        {"LinkAboveTheFolder",
         {{"data/cars/one.bin", "one"}},
         [](const fs::path& root) { fs::create_directory_symlink("../outside", root / "data"); },
         never,
         "data/cars/one.bin",
         ELOOP,
         {{"data", "link to ../outside"}}},
        // The folder the run already made is renamed and a link takes its name.
        {"FolderSwappedForALinkDuringTheRun",
         {{"data/one.bin", "one"}, {"data/two.bin", "two"}, {"data/cars/three.bin", "three"}},
         nothing,
         [](const fs::path& root, std::uint32_t index) {
             if (index == 2) {
                 fs::rename(root / "data", root / "data.moved");
                 fs::create_directory_symlink("../outside", root / "data");
             }
         },
         "",
         0,
         {{"data", "link to ../outside"},
          {"data.moved/", ""},
          {"data.moved/one.bin", "one"},
          {"data.moved/two.bin", "two"},
          {"data.moved/cars/", ""},
          {"data.moved/cars/three.bin", "three"}}},
        // The link itself is replaced; its target keeps its contents.
        {"LinkWhereTheFileGoes",
         {{"data/one.bin", "one"}},
         [](const fs::path& root) {
             fs::create_directory(root / "data");
             fs::create_symlink("../../outside/victim.txt", root / "data/one.bin");
         },
         never,
         "",
         0,
         {{"data/", ""}, {"data/one.bin", "one"}}},
        {"DanglingLinkWhereTheFileGoes",
         {{"data/one.bin", "one"}},
         [](const fs::path& root) {
             fs::create_directory(root / "data");
             fs::create_symlink("../../outside/new.txt", root / "data/one.bin");
         },
         never,
         "",
         0,
         {{"data/", ""}, {"data/one.bin", "one"}}},
    };
}

class LinkTest : public ::testing::TestWithParam<LinkCase> {};

TEST_P(LinkTest, NothingIsWrittenThroughALinkBelowTheRoot) {
    const LinkCase& c = GetParam();
    const TempFolder folder;
    const fs::path outside = folder.Path() / "outside";
    fs::create_directory(outside);
    WriteFile((outside / "victim.txt").string(), "victim");
    const Tree outsideBefore = TreeSnapshot(outside);

    std::vector<std::string> names;
    std::vector<BuiltEntry> entries;
    for (const auto& [name, data] : c.entries) {
        const PathHash hash = name == "?" ? kUnknownHash : PathHashOf(name);
        if (name != "?") {
            names.push_back(name);
        }
        entries.push_back({hash, data, static_cast<std::uint32_t>(data.size()), 0});
    }
    const NameBase base = testing::NameBaseOf(names);
    const std::string archive = folder / "game.xpac";
    WriteFile(archive, BuildArchive(entries, false));
    const fs::path root = folder.Path() / "game";
    fs::create_directory(root);
    c.prepare(root);
    SteppingSink sink([&](std::uint32_t index) { c.beforeEntry(root, index); });

    if (c.refusedPath.empty()) {
        EXPECT_EQ(UnpackArchive(archive, base, sink), RunOutcome::Completed);
    } else {
        const std::string refused = (root / c.refusedPath).string();
        EXPECT_THROW_TEXT(UnpackArchive(archive, base, sink), CannotCreateFile,
                          "Cannot create file \"" + refused + "\". " +
                              SystemReason(ErrnoError(c.reason)));
    }
    EXPECT_EQ(TreeSnapshot(outside), outsideBefore);
    EXPECT_EQ(TreeSnapshot(root), c.expectedTree);
}

INSTANTIATE_TEST_SUITE_P(Links, LinkTest, ::testing::ValuesIn(LinkCases()),
                         [](const auto& row) { return std::string(row.param.name); });

// The root itself may be a link, as a user's folder often is.
TEST(OutputRootTest, ALinkAsTheRootIsFollowed) {
    const TempFolder folder;
    fs::create_directory(folder.Path() / "elsewhere");
    fs::create_directory_symlink("elsewhere", folder.Path() / "game");
    const std::string archive = folder / "game.xpac";
    WriteFile(archive, BuildArchive({{PathHashOf("data/one.bin"), "one", 3, 0}}, false));
    testing::RecordingSink sink;
    EXPECT_EQ(UnpackArchive(archive, testing::NameBaseOf({"data/one.bin"}), sink),
              RunOutcome::Completed);
    EXPECT_EQ(TreeSnapshot(folder.Path() / "elsewhere"),
              (Tree{{"data/", ""}, {"data/one.bin", "one"}}));
}

// Every folder is held open while it is in use, but only a few stay open for later entries.
TEST(OutputFolderCacheTest, ManyFoldersDoNotRunOutOfDescriptors) {
    const TempFolder folder;
    constexpr int kFolders = 600;
    std::vector<std::string> names;
    std::vector<BuiltEntry> entries;
    for (int i = 0; i < kFolders; ++i) {
        names.push_back("f" + std::to_string(i) + "/deeper/file.bin");
        entries.push_back({PathHashOf(names.back()), std::to_string(i), 1, 0});
    }
    // Back to the first folder last, after it has long been closed.
    entries.push_back({PathHashOf(names.front()), "again", 5, 0});
    const std::string archive = folder / "game.xpac";
    WriteFile(archive, BuildArchive(entries, false));
    const NameBase base = testing::NameBaseOf(names);
    const testing::ChildReport report = testing::RunInChild([&] {
        testing::LimitOpenFiles(testing::OpenDescriptorCount() + FolderChain::kFoldersKeptOpen +
                                16);
        testing::RecordingSink sink;
        UnpackArchive(archive, base, sink);
        return std::to_string(testing::OpenDescriptorCount());
    });
    EXPECT_TRUE(report.Returned) << report.Text;
    const Tree tree = TreeSnapshot(folder.Path() / "game");
    EXPECT_EQ(tree.size(), kFolders * 3u);
    EXPECT_EQ(tree.at("f0/deeper/file.bin"), "again");
    EXPECT_EQ(tree.at("f599/deeper/file.bin"), "599");
}
#endif

} // namespace
} // namespace gritwheel
