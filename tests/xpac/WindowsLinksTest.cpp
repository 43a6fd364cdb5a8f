// A folder link or junction below the output root is refused on Windows as a link is on Linux.
// Where the system makes no links for a program (Wine), the link may come ready-made:
// GRITWHEEL_PREPARED_FOLDER_LINK names a folder holding "game/data", a link to "outside".
#include "platform/FileErrors.h"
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

} // namespace
} // namespace gritwheel
