// A folder link or junction below the output root is refused on Windows as a link is on Linux.
// Where the system makes no links for a program (Wine), the link may come ready-made:
// GRITWHEEL_PREPARED_FOLDER_LINK names a folder holding "game/data", a link to "outside".
#include "platform/FileErrors.h"
#include "platform/FilesBelow.h"
#include "platform/InputFile.h"
#include "support/CoreFixture.h"
#include "xpac/UnpackRun.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <windows.h>

namespace gritwheel {
namespace {

using testing::PathHashOf;
using testing::TempFolder;
using testing::WriteFile;

bool IsFolderLink(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// Unpacks FOLDER\game.xpac, whose output root FOLDER\game holds the link "data", and expects the
// refusal, with nothing written into `outside`.
void ExpectRefusedThroughTheLink(const std::string& folder, const std::string& outside) {
    const std::string archive = folder + "\\game.xpac";
    WriteFile(archive, BuildArchive({{PathHashOf("data/one.bin"), "one", 3, 0}}, false));
    testing::RecordingSink sink;
    EXPECT_THROW_TEXT(UnpackArchive(archive, testing::NameBaseOf({"data/one.bin"}), sink),
                      CannotCreateFile,
                      "Cannot create file \"" + folder + "\\game\\data\\one.bin\". " +
                          SystemReason(WindowsError(ERROR_CANT_RESOLVE_FILENAME)));
    EXPECT_EQ(testing::NamesIn(outside), std::vector<std::string>{});
}

TEST(WindowsLinksTest, AFolderLinkBelowTheRootIsRefused) {
    const TempFolder folder;
    const std::string outside = folder / "outside";
    CreateDirectoryA(outside.c_str(), nullptr);
    CreateDirectoryA((folder / "game").c_str(), nullptr);
    const std::string link = folder / "game/data";
    CreateSymbolicLinkA(link.c_str(), outside.c_str(),
                        SYMBOLIC_LINK_FLAG_DIRECTORY |
                            SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE);
    if (IsFolderLink(link)) {
        ExpectRefusedThroughTheLink(folder.Path().string(), outside);
        return;
    }
    const char* prepared = std::getenv("GRITWHEEL_PREPARED_FOLDER_LINK");
    if (prepared == nullptr || !IsFolderLink(std::string(prepared) + "\\game\\data")) {
        GTEST_SKIP() << "this system makes no folder links here, and none was prepared";
    }
    ExpectRefusedThroughTheLink(prepared, std::string(prepared) + "\\outside");
    DeleteFileA((std::string(prepared) + "\\game.xpac").c_str());
}

// The folder holding "game\\data", a link to "outside": made here, or else prepared; empty when
// neither is there.
std::string FolderWithALink(const TempFolder& folder) {
    CreateDirectoryA((folder / "outside").c_str(), nullptr);
    CreateDirectoryA((folder / "game").c_str(), nullptr);
    const std::string link = folder / "game/data";
    CreateSymbolicLinkA(link.c_str(), (folder / "outside").c_str(),
                        SYMBOLIC_LINK_FLAG_DIRECTORY |
                            SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE);
    if (IsFolderLink(link)) {
        return folder.Path().string();
    }
    const char* prepared = std::getenv("GRITWHEEL_PREPARED_FOLDER_LINK");
    if (prepared == nullptr || !IsFolderLink(std::string(prepared) + "\\game\\data")) {
        return {};
    }
    return prepared;
}

// Reading a tree back (pack) neither goes into a folder link nor reads a file through one.
TEST(WindowsLinksTest, AFolderLinkInATreeIsListedAndNothingIsReadThroughIt) {
    const TempFolder temporary;
    const std::string folder = FolderWithALink(temporary);
    if (folder.empty()) {
        GTEST_SKIP() << "this system makes no folder links here, and none was prepared";
    }
    const std::string outsideFile = folder + "\\outside\\secret.txt";
    WriteFile(outsideFile, "not the tree's");
    const FolderTree tree = ListFolderTree(folder + "\\game\\");
    EXPECT_EQ(tree.Files, std::vector<std::string>{});
    ASSERT_EQ(tree.Unread.size(), 1u);
    EXPECT_EQ(tree.Unread[0].RelativePath, "data");
    EXPECT_EQ(tree.Unread[0].Kind, ItemKind::Link);
    EXPECT_THROW_TEXT(
        InputFile(PathBelowFolder{folder + "\\game\\", "data\\secret.txt"}), CannotOpenFile,
        "Cannot open file \"" + folder + "\\game\\data\\secret.txt\". " + kLinkNotFollowed);
    DeleteFileA(outsideFile.c_str());
}

} // namespace
} // namespace gritwheel
