// The companion stopped from outside while it writes: by a signal, by a file-size limit, or
// paused while another run completes a file in the same folder.
#include "support/CoreFixture.h"
#include "support/ProcessRun.h"
#include "xpac/XpacRecords.h"

#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>

namespace {

namespace fs = std::filesystem;
using gritwheel::testing::ProcessResult;
using gritwheel::testing::StartedProcess;
using gritwheel::testing::Tree;
using gritwheel::testing::TreeSnapshot;
using gritwheel::testing::WriteFile;

constexpr std::uint64_t kMiB = 1024 * 1024;

// An archive of one entry, `name`, whose data is `data` and then a hole up to `size` bytes.
void WriteArchiveOfOneEntry(const std::string& path, std::uint32_t size,
                            const std::string& data = "", const std::string& name = "big.bin") {
    gritwheel::XpacEntry entry;
    entry.NameHash = gritwheel::testing::PathHashOf(name);
    entry.DataOffset = gritwheel::kXpacHeaderSize + gritwheel::kXpacEntrySize;
    entry.DataSize = size;
    entry.ZSize = size;
    const std::string table = gritwheel::testing::RawArchive(1, {entry});
    gritwheel::testing::WriteSparseFile(path, table.size() + size, {{0, table + data}});
}

struct ChildSetting {
    bool namedTemporaryFiles = false;
    std::uint64_t fileSizeLimit = 0;    // none when 0
    bool fileSizeSignalIgnored = false; // as a parent may leave it
};

// Starts `xpac unpack --quiet --names names.list ARCHIVE` in `folder`, with the signals it
// is tested on at their default action, as an ordinary shell leaves them.
StartedProcess StartUnpack(const fs::path& folder, const ChildSetting& setting,
                           const std::string& archive = "big.xpac") {
    const auto setup = [setting] {
        for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP, SIGXFSZ}) {
            std::signal(signalNumber, SIG_DFL);
        }
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        if (setting.fileSizeSignalIgnored) {
            std::signal(SIGXFSZ, SIG_IGN);
        }
        if (setting.fileSizeLimit != 0) {
            // SIGXFSZ stays at its default: the program itself must keep the limit from ending
            // it.
            gritwheel::testing::LimitFileSize(setting.fileSizeLimit,
                                              gritwheel::testing::FileSizeSignal::AsInherited);
        }
        if (setting.namedTemporaryFiles) {
            ::setenv("GRITWHEEL_NAMED_TEMPORARY_FILES", "1", 1);
        } else {
            ::unsetenv("GRITWHEEL_NAMED_TEMPORARY_FILES");
        }
        return true;
    };
    return StartedProcess(
        XPAC_PROGRAM,
        std::vector<std::string>{"unpack", "--quiet", "--names", "names.list", archive},
        folder.string(), setup);
}

// The size of the largest file the child holds open below `folder`, named or not.
std::uint64_t LargestFileOpenBelow(pid_t child, const fs::path& folder) {
    std::uint64_t largest = 0;
    std::error_code error;
    const fs::path descriptors = "/proc/" + std::to_string(child) + "/fd";
    for (const auto& item : fs::directory_iterator(descriptors, error)) {
        const std::string target = fs::read_symlink(item.path(), error).string();
        struct stat status {};
        if (!error && target.starts_with(folder.string() + "/") &&
            ::stat(item.path().c_str(), &status) == 0 && S_ISREG(status.st_mode)) {
            largest = std::max<std::uint64_t>(largest, static_cast<std::uint64_t>(status.st_size));
        }
    }
    return largest;
}

// Whether the child is still running (not yet a zombie) without reaping it.
bool StillRunning(pid_t child) {
    siginfo_t info{};
    return ::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == 0;
}

// Waits until the child holds a file below `folder` of at least `size` bytes; false when it
// ended first.
bool GrowsTo(pid_t child, const fs::path& folder, std::uint64_t size) {
    while (StillRunning(child)) {
        if (LargestFileOpenBelow(child, folder) >= size) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

struct InterruptCase {
    int signalNumber;
    std::uint64_t grownTo; // the file has at least this many bytes when the signal comes
    bool oldFile;
    bool namedTemporaryFiles;
};

void PrintTo(const InterruptCase& c, std::ostream* out) {
    *out << strsignal(c.signalNumber) << " after " << c.grownTo / kMiB << " MiB"
         << (c.oldFile ? " over an old file" : "")
         << (c.namedTemporaryFiles ? " under a temporary name" : " unnamed");
}

std::vector<InterruptCase> InterruptCases() {
    std::vector<InterruptCase> cases;
    for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP, SIGKILL}) {
        for (const std::uint64_t grownTo : {1 * kMiB, 48 * kMiB}) {
            for (const bool oldFile : {false, true}) {
                for (const bool named : {false, true}) {
                    cases.push_back({signalNumber, grownTo, oldFile, named});
                }
            }
        }
    }
    return cases;
}

class Interruption : public ::testing::TestWithParam<InterruptCase> {
protected:
    void SetUp() override {
        // On the real disk: the unnamed file needs a file system that keeps it, and the
        // system's temporary folder is where users unpack.
        WriteFile(folder / "names.list", "big.bin\n");
        WriteArchiveOfOneEntry(folder / "big.xpac", 0xC0000000u);
        fs::create_directory(root);
    }

    gritwheel::testing::TempFolder folder;
    fs::path root = folder.Path() / "big";
};

TEST_P(Interruption, LeavesNoIncompleteFileAndEndsAsTheSignalSays) {
    const InterruptCase& c = GetParam();
    Tree expected;
    if (c.oldFile) {
        WriteFile((root / "big.bin").string(), "old contents");
        expected["big.bin"] = "old contents";
    }
    StartedProcess unpack = StartUnpack(folder.Path(), {c.namedTemporaryFiles, 0});
    const pid_t child = unpack.Id();
    ASSERT_TRUE(GrowsTo(child, root, c.grownTo))
        << "the child ended before writing " << c.grownTo << " bytes";
    ASSERT_EQ(::kill(child, c.signalNumber), 0);
    const ProcessResult result = unpack.Wait();
    EXPECT_EQ(result.Signal, c.signalNumber) << "status " << result.Status << ": " << result.Err;

    Tree tree = TreeSnapshot(root);
    // A kill leaves no chance to clean up: a temporary name may stay, but never the real one.
    if (c.signalNumber == SIGKILL && c.namedTemporaryFiles) {
        std::erase_if(tree, [](const auto& item) { return item.first.starts_with(".xpac-"); });
    }
    EXPECT_EQ(tree, expected);
}

INSTANTIATE_TEST_SUITE_P(Signals, Interruption, ::testing::ValuesIn(InterruptCases()));

// Under `ulimit -f` the limit must end the run as a write error, not kill the program.
TEST(FileSizeLimit, IsAWriteErrorThatLeavesNoFileAndKeepsTheOldOne) {
    for (const bool oldFile : {false, true}) {
        for (const bool named : {false, true}) {
            SCOPED_TRACE(std::string(oldFile ? "over an old file" : "no old file") +
                         (named ? ", under a temporary name" : ", unnamed"));
            const gritwheel::testing::TempFolder folder;
            const fs::path root = folder.Path() / "big";
            WriteFile(folder / "names.list", "big.bin\n");
            WriteArchiveOfOneEntry(folder / "big.xpac", 4 * kMiB, std::string(4 * kMiB, 'x'));
            Tree expected;
            if (oldFile) {
                fs::create_directory(root);
                WriteFile((root / "big.bin").string(), "old contents");
                expected["big.bin"] = "old contents";
            }
            const ProcessResult result = StartUnpack(folder.Path(), {named, 1 * kMiB}).Wait();
            ASSERT_EQ(result.Signal, 0);
            EXPECT_EQ(result.Status, 1);
            EXPECT_TRUE(gritwheel::testing::Holds(result.Err, "Stream write error"));
            EXPECT_EQ(TreeSnapshot(root), expected);
        }
    }
}

// Run A fails while writing game/X.bin after run B, another archive unpacking into the same
// folder, completed game/X.bin: A's clean-up must leave B's file alone.
TEST(SharedOutputFolder, AFailingRunLeavesWhatAnotherRunCompleted) {
    for (const bool named : {false, true}) {
        SCOPED_TRACE(named ? "under a temporary name" : "unnamed");
        const gritwheel::testing::TempFolder folder;
        const fs::path root = folder.Path() / "game";
        WriteFile(folder / "names.list", "X.bin\n");
        // A's file may not grow past 512 MiB: a write error ends A well inside its entry, and
        // its clean-up runs (the signal of the limit is left ignored: that is another test's).
        WriteArchiveOfOneEntry(folder / "game.xpac", 0xC0000000u, "", "X.bin");
        // B's archive, game.b.xpac, unpacks into the same game/ folder.
        const std::string complete = "complete from run B";
        WriteArchiveOfOneEntry(folder / "game.b.xpac", static_cast<std::uint32_t>(complete.size()),
                               complete, "X.bin");

        StartedProcess runA = StartUnpack(folder.Path(), {named, 512 * kMiB, true}, "game.xpac");
        ASSERT_TRUE(GrowsTo(runA.Id(), root, 1 * kMiB)) << "run A ended before writing";
        ASSERT_EQ(::kill(runA.Id(), SIGSTOP), 0);
        const ProcessResult resultB = StartUnpack(folder.Path(), {named, 0}, "game.b.xpac").Wait();
        ASSERT_EQ(::kill(runA.Id(), SIGCONT), 0);
        const ProcessResult resultA = runA.Wait();

        ASSERT_EQ(resultB.Signal, 0);
        EXPECT_EQ(resultB.Status, 0) << resultB.Err;
        ASSERT_EQ(resultA.Signal, 0);
        EXPECT_EQ(resultA.Status, 1);
        EXPECT_TRUE(gritwheel::testing::Holds(resultA.Err, "Stream write error")) << resultA.Err;
        EXPECT_EQ(TreeSnapshot(root), (Tree{{"X.bin", complete}}));
    }
}

} // namespace
