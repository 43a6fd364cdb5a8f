// A folder link or junction below the output root is refused on Windows as a link is on Linux.
#include "CoreFixture.h"
#include "platform/FileErrors.h"
#include "xpac/UnpackRun.h"

#include <gtest/gtest.h>
#include <windows.h>

namespace gritwheel {
namespace {

using testing::PathHashOf;
using testing::TempFolder;
using testing::WriteFile;

// The archive's one entry would land in game/data, which is a link to `outside`. The run has to
// end with CannotCreateFile, and `outside` has to stay empty, which shows that nothing was written
// through the link.
TEST(WindowsLinksTest, AFolderLinkBelowTheRootIsRefused) {
    const TempFolder folder;
    const std::string outside = folder / "outside";
    CreateDirectoryA(outside.c_str(), nullptr);
    CreateDirectoryA((folder / "game").c_str(), nullptr);
    const std::string link = folder / "game/data";
    // The second flag lets an account without administrator rights make the link when the system
    // is in developer mode.
    const bool made = CreateSymbolicLinkA(link.c_str(), outside.c_str(),
                                          SYMBOLIC_LINK_FLAG_DIRECTORY |
                                              SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE);
    // INVALID_FILE_ATTRIBUTES has all bits set and would seem to contain the reparse flag, so it
    // is ruled out before that flag is tested.
    const DWORD attributes = GetFileAttributesA(link.c_str());
    if (!made || attributes == INVALID_FILE_ATTRIBUTES ||
        (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
        GTEST_SKIP() << "this system makes no folder links here";
    }
    // The entries of game.xpac go to the folder `game` beside it, as the expected message shows,
    // so the link was placed there.
    const std::string archive = folder / "game.xpac";
    WriteFile(archive, BuildArchive({{PathHashOf("data/one.bin"), "one", 3, 0}}, false));
    testing::RecordingSink sink;
    try {
        UnpackArchive(archive, testing::NameBaseOf({"data/one.bin"}), sink);
        ADD_FAILURE() << "the run completed";
    } catch (const CannotCreateFile& error) {
        EXPECT_EQ(std::string(error.what()), "Cannot create file \"" +
                                                 (folder / "game/data/one.bin") + "\". " +
                                                 SystemReason(ERROR_CANT_RESOLVE_FILENAME));
    }
    EXPECT_EQ(testing::NamesIn(outside), std::vector<std::string>{});
}

} // namespace
} // namespace gritwheel
