/*
 * Checks how paths are cut apart, walked and made absolute, and where the running program's folder
 * is. Separators and drives differ between systems, so several tables and expectations have a
 * Windows form and another for the rest. Folder parts keep their closing separator, and
 * ProgramFolder's result ends in one too, so a file name can be appended directly.
 */
#include "platform/PathParts.h"

#include "platform/ProgramFolder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace gritwheel {
namespace {

TEST(PathPartsTest, SplitsAtTheLastFolderEnd) {
    // The separator stays with the folder, so "/" is all folder and no file, and a name without a
    // separator is all file.
    const struct {
        const char* path;
        const char* folder;
        const char* file;
    } cases[] = {
#ifdef _WIN32
        {"C:\\games\\data\\cars.xpac", "C:\\games\\data\\", "cars.xpac"},
        {"cars.xpac", "", "cars.xpac"},
        {"C:\\games\\data\\", "C:\\games\\data\\", ""},
        {"\\", "\\", ""},
        {"", "", ""},
        {"sub\\dir.with.dots\\file", "sub\\dir.with.dots\\", "file"},
        // A drive-relative name: the colon ends the folder part too.
        {"C:cars.xpac", "C:", "cars.xpac"},
        {"C:\\a:b", "C:\\a:", "b"},
        {"\\\\server\\share\\x", "\\\\server\\share\\", "x"},
        // A slash is no folder end for these two operations.
        {"a/b", "", "a/b"},
#else
        {"/games/data/cars.xpac", "/games/data/", "cars.xpac"},
        {"cars.xpac", "", "cars.xpac"},
        {"/games/data/", "/games/data/", ""},
        {"/", "/", ""},
        {"", "", ""},
        {"sub/dir.with.dots/file", "sub/dir.with.dots/", "file"},
        // A backslash is part of a name on this host.
        {"a\\b", "", "a\\b"},
#endif
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FolderPart(c.path), c.folder) << c.path;
        EXPECT_EQ(FilePart(c.path), c.file) << c.path;
        // Nothing may be lost or added at the cut: the two parts joined give the path back.
        EXPECT_EQ(FolderPart(c.path) + FilePart(c.path), c.path) << c.path;
    }
}

// Only a part that is exactly "." is dropped; "..", ".a" and "a." stay. The last part counts even
// without a separator after it, so "a" gives one part.
TEST(PathPartsTest, FolderPartsLeaveOutEmptyAndDotParts) {
    const std::string s(1, kPathSeparator);
    const struct {
        std::string folder;
        std::vector<std::string> parts;
    } cases[] = {
        {"", {}},
        {s, {}},
        {"a" + s, {"a"}},
        {"a" + s + "b" + s, {"a", "b"}},
        {"a", {"a"}},
        {s + s + "." + s + "a" + s + "." + s + s + "b", {"a", "b"}},
        {".." + s + ".a" + s + "a." + s, {"..", ".a", "a."}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> parts;
        // The callback gets a view, so each part is copied into a string of its own before it is
        // compared.
        ForEachFolderPart(c.folder, [&](std::string_view part) { parts.emplace_back(part); });
        EXPECT_EQ(parts, c.parts) << c.folder;
    }
}

TEST(PathPartsTest, AFolderChainStopsAtNothingOrADrive) {
#ifdef _WIN32
    // On Windows the length decides and not the colon: "a" and "ab" count as the top just like
    // "C:", while "abc" does not. Elsewhere only the empty folder is the top.
    const bool driveIsTop = true;
#else
    const bool driveIsTop = false;
#endif
    const struct {
        const char* folder;
        bool top;
    } cases[] = {
        {"", true}, {"C:", driveIsTop}, {"ab", driveIsTop}, {"abc", false}, {"a", driveIsTop}};
    for (const auto& c : cases) {
        EXPECT_EQ(IsTopOfFolderChain(c.folder), c.top) << c.folder;
    }
}

TEST(PathPartsTest, AbsolutePathKeepsAbsolutePathsAndAnchorsRelativeOnes) {
#ifdef _WIN32
    EXPECT_EQ(AbsolutePath("C:\\x\\y.xpac"), "C:\\x\\y.xpac");
    // The system's rule also turns slashes into backslashes.
    EXPECT_EQ(AbsolutePath("C:/x/y.xpac"), "C:\\x\\y.xpac");
#else
    EXPECT_EQ(AbsolutePath("/x/y.xpac"), "/x/y.xpac");
#endif
    // Nothing here creates y.xpac: a relative name is anchored at the current folder without the
    // file having to exist.
    const std::string relative = AbsolutePath("y.xpac");
    EXPECT_EQ(relative, (std::filesystem::current_path() / "y.xpac").string());
}

TEST(ProgramFolderTest, IsTheFolderOfTheRunningTestProgram) {
    const std::string folder = ProgramFolder();
    // Has to stop the test, as back() below needs a character.
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), kPathSeparator);
    // The test programs sit in the build tree's tests folder, beside bin/.
    const std::filesystem::path expected =
        std::filesystem::path(GRITWHEEL_BIN_DIR).parent_path() / "tests";
#ifdef _WIN32
    // Names compare without regard to case; the runtime cannot tell file identities here.
    EXPECT_EQ(_stricmp(folder.c_str(), (expected.string() + "\\").c_str()), 0) << folder;
#else
    // Compares the folders themselves and not their spelling, so a symbolic link or the closing
    // separator makes no difference.
    EXPECT_TRUE(std::filesystem::equivalent(folder, expected));
#endif
}

} // namespace
} // namespace gritwheel
