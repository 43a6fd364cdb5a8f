/*
 * Checks that NewFile replaces a file completely or not at all. Most cases run once in an empty
 * folder and once over an old file, then look at the folder's names as well as the file's bytes,
 * since a forgotten temporary file shows in the names alone. Commit is the dividing line: without
 * it, or when a write fails, the folder has to look as it did before.
 */
#include "platform/NewFile.h"

#include "CoreFixture.h"
#include "platform/FileErrors.h"
#include "platform/PathParts.h"

#include <gtest/gtest.h>

namespace gritwheel {
namespace {

using testing::NamesIn;
using testing::ReadFile;
using testing::TempFolder;
using testing::WriteFile;
using Names = std::vector<std::string>;

enum class OldFile { Absent, Present };

void PrintTo(OldFile old, std::ostream* out) {
    *out << (old == OldFile::Present ? "Present" : "Absent");
}

class NewFileTest : public ::testing::TestWithParam<OldFile> {
protected:
    // Each case runs once with no file of that name and once over an old file.
    void SetUp() override {
        if (OldFileExists()) {
            WriteFile(path, "old contents");
        }
    }
    bool OldFileExists() const { return GetParam() == OldFile::Present; }
    // What the folder holds when nothing was committed: the old file or nothing.
    Names Untouched() const { return OldFileExists() ? Names{"out.bin"} : Names{}; }

    // GoogleTest makes a new fixture for each test, so no test sees another's files. `folder` has
    // to stay ahead of `path`, which is initialised from it.
    TempFolder folder;
    std::string path = folder / "out.bin";
};

TEST_P(NewFileTest, CommitLeavesExactlyTheNewContents) {
    {
        // The inner block ends the object's life before the checks, so they also see what its
        // destructor does.
        NewFile file(path);
        file.Write("new", 3);
        file.Write(" data", 5);
        file.Commit();
    }
    EXPECT_EQ(ReadFile(path), "new data");
    EXPECT_EQ(NamesIn(folder.Path()), Names{"out.bin"});
}

TEST_P(NewFileTest, WithoutCommitNothingOfTheNewFileStays) {
    {
        NewFile file(path);
        file.Write("partial", 7);
    }
    EXPECT_EQ(NamesIn(folder.Path()), Untouched());
    if (OldFileExists()) {
        EXPECT_EQ(ReadFile(path), "old contents");
    }
}

#ifndef _WIN32
TEST_P(NewFileTest, FailedWriteKeepsTheOldFileAndLeavesNoTemporaryFile) {
    // 64 KiB cannot fit under a limit of 4096 bytes. Write and Commit both run in the child, so
    // the test holds whether the bytes reach the disk in the one or the other.
    const std::string block(64 * 1024, 'x');
    const auto result = testing::RunWithFileSizeLimit(4096, [&] {
        NewFile file(path);
        file.Write(block.data(), block.size());
        file.Commit();
    });
    // The child worked in the same folder on disk, so the parent can inspect here what it left
    // behind.
    EXPECT_EQ(result, testing::ChildResult::StreamWriteFailed);
    EXPECT_EQ(NamesIn(folder.Path()), Untouched());
    if (OldFileExists()) {
        EXPECT_EQ(ReadFile(path), "old contents");
    }
}
#endif

INSTANTIATE_TEST_SUITE_P(OldFiles, NewFileTest,
                         ::testing::Values(OldFile::Absent, OldFile::Present));

TEST(NewFileErrorsTest, CannotCreateNamesThePath) {
    const TempFolder folder;
    // The cases are a missing parent folder, a folder's path with a closing separator, and the
    // bare path of a folder. The expected codes come from the fixture because hosts differ: a
    // missing folder is 3 on Windows and ENOENT elsewhere.
    const struct {
        std::string path;
        int error;
    } cases[] = {
        {folder / "missing/out.bin", testing::kNoSuchFolder},
        {folder.Path().string() + kPathSeparator, testing::kIsAFolder},
        {folder.Path().string(), testing::kIsAFolder},
    };
    for (const auto& c : cases) {
        try {
            NewFile file(c.path);
            ADD_FAILURE() << "created " << c.path;
        } catch (const CannotCreateFile& error) {
            EXPECT_EQ(std::string(error.what()),
                      "Cannot create file \"" + c.path + "\". " + SystemReason(c.error));
        }
    }
    // The failed attempts may leave neither a temporary file nor the missing folder behind.
    EXPECT_EQ(NamesIn(folder.Path()), Names{});
}

} // namespace
} // namespace gritwheel
