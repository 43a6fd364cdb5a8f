#include "xpac/OutputFiles.h"

#include "platform/FileErrors.h"
#include "platform/InputFile.h"
#include "platform/OutputFolder.h"
#include "platform/PathParts.h"
#include "platform/RangeCopy.h"
#include "support/CoreFixture.h"
#include "support/ProcessNumbers.h"

#include <algorithm>
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace gritwheel {
namespace {

namespace fs = std::filesystem;
using testing::NamesIn;
using testing::ReadFile;
using testing::SaveEntryRange;
using testing::TempFolder;
using testing::WriteFile;
using testing::WriteSparseFile;
using Names = std::vector<std::string>;

TEST(FolderChainTest, CreatesMissingFoldersFromTheTopDown) {
    const TempFolder folder;
    WriteFile(folder / "file", "x");

    FolderChain chain;
    EXPECT_TRUE(chain.Ensure(folder / "out/a/b/c/"));
    EXPECT_TRUE(fs::is_directory(folder / "out/a/b/c"));
    // Existing folders are fine, with or without the separator.
    EXPECT_TRUE(chain.Ensure(folder / "out/a/b"));
    EXPECT_TRUE(chain.Ensure(folder / "out/a/"));
    EXPECT_TRUE(FolderChain().Ensure(folder / "out/a/b/c/"));
    EXPECT_TRUE(chain.Ensure(folder / "out/a/d/"));
    EXPECT_EQ(NamesIn(folder.Path() / "out/a"), (Names{"b", "d"}));
    // A file where a folder belongs stops the chain.
    EXPECT_FALSE(chain.Ensure(folder / "file/sub/"));
    EXPECT_FALSE(FolderChain().Ensure(folder / "file/"));
    EXPECT_TRUE(chain.Ensure(""));
}

#ifndef _WIN32
// A folder a run made is taken back only while it is still empty and still the one it made;
// another run may have removed it and made its own of that name.
TEST(OutputFolderTest, TakesBackOnlyAnEmptyFolderItMade) {
    enum class Meanwhile { Nothing, FileInside, MadeAgain, FileInstead };
    const struct {
        const char* label;
        Meanwhile meanwhile;
        bool removed;
    } cases[] = {
        {"left as made", Meanwhile::Nothing, true},
        {"holding a file", Meanwhile::FileInside, false},
        {"removed and made again", Meanwhile::MadeAgain, false},
        {"a file in its place", Meanwhile::FileInstead, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const TempFolder folder;
        const OutputFolder root = OutputFolder::AtPath(folder.Path().string(), "x");
        bool made = false;
        // Held open, as the run holds the folders it works in: its number stays taken.
        const OutputFolder held = root.Child("made", "x", &made);
        const FolderIdentity identity = held.Identity();
        ASSERT_TRUE(made);
        const fs::path path = folder.Path() / "made";
        switch (c.meanwhile) {
        case Meanwhile::Nothing:
            break;
        case Meanwhile::FileInside:
            WriteFile(path / "file", "x");
            break;
        case Meanwhile::MadeAgain:
            fs::remove(path);
            fs::create_directory(path);
            break;
        case Meanwhile::FileInstead:
            fs::remove(path);
            WriteFile(path, "x");
            break;
        }
        root.RemoveEmptyChild("made", identity);
        EXPECT_EQ(fs::exists(path), !c.removed);
    }
}
#endif

#ifndef _WIN32
// What a run killed while making a file leaves, a hidden name of the ended process, goes when
// the next run opens the folder; everything else stays.
TEST(FolderChainTest, RemovesTemporaryNamesOfEndedProcessesAndNothingElse) {
    const TempFolder folder;
    const std::string ended = testing::EndedProcess();
    const std::string running[] = {std::to_string(::getpid()), std::to_string(::getppid())};
    const struct {
        std::string name;
        bool stays;
    } rows[] = {
        {".xpac-" + ended + "-0.tmp", false},
        {".xpac-" + ended + "-4711.tmp", false},
        {".xpac-" + running[0] + "-3.tmp", true},
        {".xpac-" + running[1] + "-3.tmp", true},
        {".xpac-" + ended + "-3.tmp.part", true},
        {"x.xpac-" + ended + "-3.tmp", true},
        {".XPAC-" + ended + "-3.tmp", true},
        {".xpac-" + ended + "-.tmp", true},
        {".xpac-" + ended + ".tmp", true},
        {".xpac--3.tmp", true},
        {".xpac-" + ended + "-3x.tmp", true},
        {".xpac-+" + ended + "-3.tmp", true},
        {".xpac- " + ended + "-3.tmp", true},
        {".xpac-" + ended + "-3-4.tmp", true},
        {".xpac-99999999999999999999999-3.tmp", true},
        {".xpac-0" + ended + "-3.tmp", true},
        {".xpac-" + ended + "-03.tmp", true},
        {".xpac-" + ended + "-00.tmp", true},
        {".xpac-0-3.tmp", true},
    };
    const std::string link = ".xpac-" + ended + "-5.tmp";
    const std::string linkTarget = ".xpac-" + ended + "-6.tmp";
    const std::string folderName = ".xpac-" + ended + "-7.tmp";
    // The output root itself and a folder below it.
    for (const auto& [root, entryFolder] :
         {std::pair<std::string, std::string>{"out1/", ""}, {"out2/", "deeper/still/"}}) {
        const std::string sub = root + entryFolder;
        SCOPED_TRACE(sub);
        fs::create_directories(folder / sub);
        Names expected;
        for (const auto& row : rows) {
            WriteFile(folder / (sub + row.name), "left");
            if (row.stays) {
                expected.push_back(row.name);
            }
        }
        // Never followed: the link stays, and so does the file it points to (outside).
        WriteFile(folder / linkTarget, "outside");
        fs::create_symlink(folder / linkTarget, folder / (sub + link));
        fs::create_directory(folder / (sub + folderName));
        expected.push_back(link);
        expected.push_back(folderName);
        std::sort(expected.begin(), expected.end());

        FolderChain chain(folder / root);
        chain.Below(entryFolder, folder / (sub + "x.bin"));
        EXPECT_EQ(NamesIn(folder / sub), expected);
        EXPECT_EQ(ReadFile(folder / linkTarget), "outside");
    }
}
#endif

// Taking back after a failure, the chain only opens: a folder another run removed meanwhile is
// not made again.
TEST(FolderChainTest, OnceItStopsMakingAMissingFolderIsRefused) {
    const TempFolder folder;
    const std::string root = folder / "out";
    FolderChain chain(root);
    const std::string sep(1, kPathSeparator);
    chain.Below("kept" + sep, "kept");
    chain.StopMaking();
    EXPECT_EQ(chain.Below("kept" + sep, "kept").Path(), WithSeparator(folder / "out/kept"));
    EXPECT_THROW(chain.Below("gone" + sep + "deeper" + sep, "gone"), CannotCreateFile);
    EXPECT_EQ(NamesIn(fs::path(root)), (Names{"kept"}));
}

// An archive-like source of known bytes: byte i is (i * 7 + i / 251) & 0xFF.
std::string SourceBytes(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    }
    return bytes;
}

class SaveEntryRangeTest : public ::testing::Test {
protected:
    void SetUp() override { WriteFile(sourcePath, source); }

    TempFolder folder;
    std::string source = SourceBytes(3 * 1024 * 1024 + 17);
    std::string sourcePath = folder / "source.xpac";
    std::string outPath = folder / "out.bin";
};

TEST_F(SaveEntryRangeTest, CopiesExactlyTheRangeAndKeepsTheReadPosition) {
    InputFile archive(sourcePath);
    const struct {
        std::size_t offset;
        std::size_t size;
    } cases[] = {{0, 1},
                 {0, source.size()},
                 {24, 20},
                 {1000, 1024 * 1024 + 3},
                 {source.size() - 1, 1},
                 {source.size(), 0},
                 {7, 0},
                 // Nothing to copy: the offset is never looked at.
                 {source.size() + 1000, 0}};
    for (const auto& c : cases) {
        archive.Seek(123);
        SaveEntryRange(outPath, archive, c.offset, c.size);
        EXPECT_EQ(archive.Position(), 123u);
        const std::string expected = c.size == 0 ? std::string() : source.substr(c.offset, c.size);
        EXPECT_EQ(ReadFile(outPath), expected) << c.offset << " " << c.size;
    }
    EXPECT_EQ(NamesIn(folder.Path()), (Names{"out.bin", "source.xpac"}));
}

TEST_F(SaveEntryRangeTest, OneWindowOverARunGivesEveryRangeItsOwnBytes) {
    // A second source with other bytes at the same offsets, read through the same window.
    std::string other = source;
    std::reverse(other.begin(), other.end());
    const std::string otherPath = folder / "other.xpac";
    WriteFile(otherPath, other);
    const InputFile archive(sourcePath);
    const InputFile otherArchive(otherPath);
    const std::size_t window = ReadWindow::kSize;
    const struct {
        bool fromOther;
        std::size_t offset;
        std::size_t size;
    } cases[] = {{false, 24, 20},
                 {false, 44, 1000}, // follows: the window reads ahead
                 {false, 1044, 5000},
                 {false, 100, 10}, // back, inside what was read
                 {true, 100, 10},  // the same offsets of another file
                 {false, 200, 10},
                 {false, window, 4000},         // runs past the end of what was read
                 {false, 4000, 2 * window + 5}, // larger than the window, from inside it
                 {false, 2 * window + 4005, 3},
                 {false, 9, 0},
                 {false, 0, 1},
                 {false, source.size() - 10, 10}};
    ReadWindow readWindow;
    for (const auto& c : cases) {
        const std::string& bytes = c.fromOther ? other : source;
        SaveEntryRange(outPath, c.fromOther ? otherArchive : archive, c.offset, c.size, readWindow);
        ASSERT_EQ(ReadFile(outPath), bytes.substr(c.offset, c.size))
            << c.fromOther << " " << c.offset << " " << c.size;
    }
    EXPECT_THROW(SaveEntryRange(outPath, archive, source.size() - 10, 11, readWindow),
                 StreamReadError);
}

TEST_F(SaveEntryRangeTest, RangePastTheEndIsAReadErrorAndLeavesNoIncompleteFile) {
    InputFile archive(sourcePath);
    const std::uint64_t size = source.size();
    const struct {
        std::uint64_t offset;
        std::uint64_t size;
    } cases[] = {{size - 1, 2},           {size, 1},           {size + 100, 1},
                 {0, size + 1},           {1024 * 1024, size}, {0xFFFFFFFF, 0xFFFFFFFF},
                 {0x80000000, 0x80000000}};
    for (const bool oldFile : {false, true}) {
        for (const auto& c : cases) {
            if (oldFile) {
                WriteFile(outPath, "old");
            }
            archive.Seek(77);
            EXPECT_THROW_TEXT(SaveEntryRange(outPath, archive, c.offset, c.size), StreamReadError,
                              "Stream read error")
                << c.offset << " " << c.size;
            EXPECT_EQ(archive.Position(), 77u);
            if (oldFile) {
                EXPECT_EQ(ReadFile(outPath), "old");
                EXPECT_EQ(NamesIn(folder.Path()), (Names{"out.bin", "source.xpac"}));
            } else {
                EXPECT_EQ(NamesIn(folder.Path()), Names{"source.xpac"});
            }
        }
    }
}

TEST_F(SaveEntryRangeTest, ReplacesAnOldFileWhollyIncludingWithAnEmptyOne) {
    const InputFile archive(sourcePath);
    WriteFile(outPath, std::string(10000, 'o'));
    SaveEntryRange(outPath, archive, 5, 10);
    EXPECT_EQ(ReadFile(outPath), source.substr(5, 10));
    SaveEntryRange(outPath, archive, 0, 0);
    EXPECT_EQ(ReadFile(outPath), "");
    EXPECT_EQ(NamesIn(folder.Path()), (Names{"out.bin", "source.xpac"}));
}

TEST_F(SaveEntryRangeTest, CannotCreateNamesTheOutputPath) {
    const InputFile archive(sourcePath);
    fs::create_directory(folder.Path() / "dir");
    const std::string cases[] = {folder / "missing/out.bin", folder / "dir/", folder / "dir"};
    for (const auto& path : cases) {
        EXPECT_THROW_TEXT_START(SaveEntryRange(path, archive, 0, 10), CannotCreateFile,
                                "Cannot create file \"" + path + "\". ");
    }
    EXPECT_EQ(NamesIn(folder.Path()), (Names{"dir", "source.xpac"}));
    EXPECT_EQ(NamesIn(folder.Path() / "dir"), Names{});
}

#ifndef _WIN32
// Both need a child process with a file size limit.
TEST_F(SaveEntryRangeTest, FailedWriteKeepsTheOldFileAndLeavesNoTemporaryFile) {
    for (const bool oldFile : {false, true}) {
        if (oldFile) {
            WriteFile(outPath, "old contents");
        }
        const auto result = testing::RunWithFileSizeLimit(64 * 1024, [&] {
            const InputFile archive(sourcePath);
            SaveEntryRange(outPath, archive, 0, source.size());
        });
        EXPECT_EQ(result, testing::ChildResult::StreamWriteFailed);
        if (oldFile) {
            EXPECT_EQ(ReadFile(outPath), "old contents");
            EXPECT_EQ(NamesIn(folder.Path()), (Names{"out.bin", "source.xpac"}));
        } else {
            EXPECT_EQ(NamesIn(folder.Path()), Names{"source.xpac"});
        }
    }
}

TEST_F(SaveEntryRangeTest, BufferedCopyBetweenFileSystemsGivesTheSameBytes) {
    // The kernel will not copy from memory-backed files to this disk, so the buffer copies.
    if (!fs::is_directory("/dev/shm")) {
        GTEST_SKIP() << "no /dev/shm";
    }
    const std::string shmSource = "/dev/shm/gritwheel-core-" + std::to_string(::getpid()) + ".xpac";
    WriteFile(shmSource, source);
    const std::string shmSparse =
        "/dev/shm/gritwheel-core-" + std::to_string(::getpid()) + "-sparse.xpac";
    // More than one buffer, so that later reads start beyond 2^32.
    const std::string across = SourceBytes(3 * 1024 * 1024 + 5000);
    WriteSparseFile(shmSparse, 0xFFFFFFF0 + across.size(), {{0xFFFFFFF0, across}});
    const std::string tail = folder / "tail.bin";
    const std::string high = folder / "high.bin";
    // In a child: a copy that falls back to the buffer keeps doing so for the process.
    const auto result = testing::RunWithFileSizeLimit(RLIM_INFINITY, [&] {
        const InputFile archive(shmSource);
        SaveEntryRange(outPath, archive, 3, source.size() - 3);
        SaveEntryRange(tail, archive, source.size() - 5, 5);
        SaveEntryRange(high, InputFile(shmSparse), 0xFFFFFFF0, across.size());
    });
    fs::remove(shmSource);
    fs::remove(shmSparse);
    EXPECT_EQ(result, testing::ChildResult::Completed);
    EXPECT_EQ(ReadFile(outPath), source.substr(3));
    EXPECT_EQ(ReadFile(tail), source.substr(source.size() - 5));
    EXPECT_EQ(ReadFile(high), across);
}
#endif

TEST(SaveEntryRangeHighTest, OffsetsAndSizesFromTwoToTheThirtyOneUp) {
    const TempFolder folder;
    const std::string sourcePath = folder / "sparse.xpac";
    const std::uint64_t fileSize = (std::uint64_t{1} << 32) + 4096;
    const std::string low = "at two to the 31";
    const std::string across = SourceBytes(4112);
    WriteSparseFile(sourcePath, fileSize, {{0x80000000, low}, {0xFFFFFFF0, across}});
    const InputFile archive(sourcePath);
    ASSERT_EQ(archive.Size(), fileSize);
    SaveEntryRange(folder / "low.bin", archive, 0x80000000, low.size());
    EXPECT_EQ(ReadFile(folder / "low.bin"), low);
    // The range runs across 2^32 up to the last byte of the archive.
    SaveEntryRange(folder / "across.bin", archive, 0xFFFFFFF0, across.size());
    EXPECT_EQ(ReadFile(folder / "across.bin"), across);
    // One byte more, or a size of 2^31 that would end past the file, is a read error.
    EXPECT_THROW(SaveEntryRange(folder / "over.bin", archive, 0xFFFFFFF0, across.size() + 1),
                 StreamReadError);
    EXPECT_THROW(SaveEntryRange(folder / "big.bin", archive, 0x80001001, 0x80000000),
                 StreamReadError);
    EXPECT_FALSE(fs::exists(folder / "over.bin"));
    EXPECT_FALSE(fs::exists(folder / "big.bin"));
}

} // namespace
} // namespace gritwheel
