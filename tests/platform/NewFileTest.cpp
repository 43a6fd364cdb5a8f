/*
 * Checks that a new file appears under its name complete or not at all. Bytes written to a NewFile
 * stay out of sight, in an unnamed file or under a temporary name, until Commit puts them at the
 * path; destroying it without Commit drops them. The parameterised tests run for each way of
 * starting, with and without an old file at the path. They compare both the contents and the
 * folder's listing, so a forgotten temporary file fails them too.
 */
#include "platform/NewFile.h"

#include "platform/FileErrors.h"
#include "platform/PathParts.h"
#include "support/CoreFixture.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace gritwheel {
namespace {

using testing::NamesIn;
using testing::ReadFile;
using testing::TempFolder;
using testing::WriteFile;
using Names = std::vector<std::string>;

enum class OldFile { Absent, Present };
struct NewFileCase {
    OldFile old;
    NewFileWay way;
};

void PrintTo(const NewFileCase& c, std::ostream* out) {
    // Indexed by the enum's value, so the order here must follow that of NewFileWay.
    const char* ways[] = {"StartingUnnamed", "StartingUnnamedLinkedThroughProc",
                          "StartingUnderATemporaryName"};
    *out << (c.old == OldFile::Present ? "OverAnOldFile" : "NoOldFile")
         << ways[static_cast<int>(c.way)];
}

#ifdef _WIN32
// Without unnamed files a temporary name shows up whichever way was chosen, and the test of what
// the folder shows has to expect it.
constexpr bool kSystemHasUnnamedFiles = false;
#else
constexpr bool kSystemHasUnnamedFiles = true;
#endif

bool IsTemporaryName(const std::string& name) {
    return name.starts_with(".xpac-") && name.ends_with(".tmp");
}

class NewFileTest : public ::testing::TestWithParam<NewFileCase> {
protected:
    // Each case runs with no file of that name and over an old file, each way of starting.
    void SetUp() override {
        // The choice outlives the test object, so TearDown must put the default back for tests
        // that choose no way of their own.
        ChooseNewFileWay(GetParam().way);
        if (OldFileExists()) {
            WriteFile(path, "old contents");
        }
    }
    void TearDown() override { ChooseDefaultNewFileWay(); }
    bool OldFileExists() const { return GetParam().old == OldFile::Present; }
    // What the folder holds when nothing was committed: the old file or nothing.
    Names Untouched() const { return OldFileExists() ? Names{"out.bin"} : Names{}; }
    void ExpectUntouched() const {
        EXPECT_EQ(NamesIn(folder.Path()), Untouched());
        if (OldFileExists()) {
            EXPECT_EQ(ReadFile(path), "old contents");
        }
    }

    TempFolder folder;
    // Built from folder, so it must be declared after it: members are initialised in the order of
    // their declaration.
    std::string path = folder / "out.bin";
};

// The inner block ends before the checks, so they also show that the destructor leaves a committed
// file alone.
TEST_P(NewFileTest, CommitLeavesExactlyTheNewContents) {
    {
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
    ExpectUntouched();
}

TEST_P(NewFileTest, TheNameShowsNothingNewUntilCommit) {
    NewFile file(path);
    file.Write("partial", 7);
    Names names = NamesIn(folder.Path());
    if (GetParam().way == NewFileWay::UnderTemporaryName || !kSystemHasUnnamedFiles) {
        const auto temporary = std::find_if(names.begin(), names.end(), IsTemporaryName);
        // Stops the test before erase gets the end iterator. It also proves that the bytes are in
        // this folder and not elsewhere.
        ASSERT_NE(temporary, names.end()) << "the bytes went somewhere else";
        names.erase(temporary);
    }
    EXPECT_EQ(names, Untouched());
    if (OldFileExists()) {
        EXPECT_EQ(ReadFile(path), "old contents");
    }
    file.Commit();
    EXPECT_EQ(ReadFile(path), "partial");
    EXPECT_EQ(NamesIn(folder.Path()), Names{"out.bin"});
}

// Another writer may complete the same name meanwhile; giving up must not delete its file.
TEST_P(NewFileTest, GivingUpLeavesAFileAnotherWriterCompleted) {
    {
        // Destruction runs in reverse order: the committed writer goes first, then the abandoned
        // one cleans up while the other's finished file is already in place.
        NewFile abandoned(path);
        abandoned.Write("abandoned", 9);
        NewFile other(path);
        other.Write("complete", 8);
        other.Commit();
    }
    EXPECT_EQ(ReadFile(path), "complete");
    EXPECT_EQ(NamesIn(folder.Path()), Names{"out.bin"});
}

// Creation, writing and commit run in different orders on purpose: second writes first and commits
// first, yet "first" stays, so only the order of the commits counts.
TEST_P(NewFileTest, OfTwoWritersTheLaterCommitWins) {
    NewFile first(path);
    NewFile second(path);
    second.Write("second", 6);
    first.Write("first", 5);
    second.Commit();
    first.Commit();
    EXPECT_EQ(ReadFile(path), "first");
    EXPECT_EQ(NamesIn(folder.Path()), Names{"out.bin"});
}

#ifndef _WIN32
TEST_P(NewFileTest, FailedWriteKeepsTheOldFileAndLeavesNoTemporaryFile) {
    // 64 KiB against a limit of 4096 bytes cannot fit. Commit is inside the limited part too, so
    // the failure may surface in either call. The limit holds in a child process and does not
    // touch later tests.
    const std::string block(64 * 1024, 'x');
    const auto result = testing::RunWithFileSizeLimit(4096, [&] {
        NewFile file(path);
        file.Write(block.data(), block.size());
        file.Commit();
    });
    EXPECT_EQ(result, testing::ChildResult::StreamWriteFailed);
    ExpectUntouched();
}
#endif

INSTANTIATE_TEST_SUITE_P(
    OldFilesAndWays, NewFileTest,
    ::testing::Values(NewFileCase{OldFile::Absent, NewFileWay::Unnamed},
                      NewFileCase{OldFile::Present, NewFileWay::Unnamed},
                      NewFileCase{OldFile::Absent, NewFileWay::UnnamedLinkedThroughProc},
                      NewFileCase{OldFile::Present, NewFileWay::UnnamedLinkedThroughProc},
                      NewFileCase{OldFile::Absent, NewFileWay::UnderTemporaryName},
                      NewFileCase{OldFile::Present, NewFileWay::UnderTemporaryName}));

TEST(NewFileErrorsTest, CannotCreateNamesThePath) {
    const TempFolder folder;
    // A missing parent folder is reported and not created, as the empty listing at the end shows.
    // A path that names a folder gives the same reason with or without a closing separator.
    const struct {
        std::string path;
        std::error_code error;
    } cases[] = {
        {folder / "missing/out.bin", testing::kNoSuchFolder},
        {folder.Path().string() + kPathSeparator, testing::kIsAFolder},
        {folder.Path().string(), testing::kIsAFolder},
    };
    for (const auto& c : cases) {
        EXPECT_THROW_TEXT(NewFile{c.path}, CannotCreateFile,
                          "Cannot create file \"" + c.path + "\". " + SystemReason(c.error));
    }
    EXPECT_EQ(NamesIn(folder.Path()), Names{});
}

} // namespace
} // namespace gritwheel
