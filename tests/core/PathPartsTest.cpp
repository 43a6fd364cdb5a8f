/*
 * Checks how a path is split and made absolute, and how the running program's folder is found. The
 * folder part keeps its closing separator, so joining folder and file part gives back the path
 * unchanged.
 */
#include "platform/PathParts.h"

#include "platform/ProgramFolder.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace gritwheel {
namespace {

TEST(PathPartsTest, SplitsAtTheLastFolderEnd) {
    // A path ending in the separator has an empty file part, and one without a separator has an
    // empty folder part. Dots in a folder's name do not affect the split.
    const struct {
        const char* path;
        const char* folder;
        const char* file;
    } cases[] = {
        {"/games/data/cars.xpac", "/games/data/", "cars.xpac"},
        {"cars.xpac", "", "cars.xpac"},
        {"/games/data/", "/games/data/", ""},
        {"/", "/", ""},
        {"", "", ""},
        {"sub/dir.with.dots/file", "sub/dir.with.dots/", "file"},
        // A backslash is part of a name on this host.
        {"a\\b", "", "a\\b"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FolderPart(c.path), c.folder) << c.path;
        EXPECT_EQ(FilePart(c.path), c.file) << c.path;
        EXPECT_EQ(FolderPart(c.path) + FilePart(c.path), c.path) << c.path;
    }
}

TEST(PathPartsTest, AbsolutePathKeepsAbsolutePathsAndAnchorsRelativeOnes) {
    EXPECT_EQ(AbsolutePath("/x/y.xpac"), "/x/y.xpac");
    // The expected value is worked out at run time, since the current folder depends on how the
    // tests are started.
    const std::string relative = AbsolutePath("y.xpac");
    EXPECT_EQ(relative, (std::filesystem::current_path() / "y.xpac").string());
}

TEST(ProgramFolderTest, IsTheFolderOfTheRunningTestProgram) {
    const std::string folder = ProgramFolder();
    ASSERT_FALSE(folder.empty());
    // The closing separator lets callers append a file name directly. The check after it compares
    // the folders themselves and not their spelling, so links in either path make no difference.
    EXPECT_EQ(folder.back(), kPathSeparator);
    // The test programs sit in the build tree's tests folder, beside bin/.
    EXPECT_TRUE(std::filesystem::equivalent(
        folder, std::filesystem::path(GRITWHEEL_BIN_DIR).parent_path() / "tests"));
}

} // namespace
} // namespace gritwheel
