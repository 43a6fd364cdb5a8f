// The companion stopped from outside while it writes: by a signal, by a file-size limit, or
// paused while another run completes a file in the same folder.
#include "support/CoreFixture.h"
#include "support/ProcessRun.h"
#include "tools/ArchiveBuilder.h"
#include "xpac/XpacRecords.h"

#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <thread>

namespace {

namespace fs = std::filesystem;
using gritwheel::testing::LargestFileOpenBelow;
using gritwheel::testing::ProcessResult;
using gritwheel::testing::StartedProcess;
using gritwheel::testing::StillRunning;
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
                           const std::string& archive = "big.xpac",
                           const std::vector<std::string>& options = {}) {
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
    std::vector<std::string> args{"unpack", "--quiet", "--names", "names.list"};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(archive);
    return StartedProcess(XPAC_PROGRAM, args, folder.string(), setup);
}

// Whether the child holds anything open below `folder`: a folder or file of the run's output.
bool HoldsSomethingBelow(pid_t child, const fs::path& folder) {
    std::error_code error;
    const fs::path descriptors = "/proc/" + std::to_string(child) + "/fd";
    for (const auto& item : fs::directory_iterator(descriptors, error)) {
        if (fs::read_symlink(item.path(), error).string().starts_with(folder.string() + "/")) {
            return true;
        }
    }
    return false;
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

// Many small files in many folders on many writers: a signal comes while several writers are
// creating files at once, and none of them may leave a temporary name or an incomplete file.
struct ManyWritersCase {
    int signalNumber;
    unsigned jobs;
    bool namedTemporaryFiles;
};

void PrintTo(const ManyWritersCase& c, std::ostream* out) {
    *out << strsignal(c.signalNumber) << " on " << c.jobs << " writers"
         << (c.namedTemporaryFiles ? " under temporary names" : " unnamed");
}

class ManyWritersInterrupted : public ::testing::TestWithParam<ManyWritersCase> {
protected:
    static constexpr int kFolders = 64;
    static constexpr int kFilesPerFolder = 48;
    // Signals that come at different moments of the run, enough to meet the writers in every
    // step of making a file.
    static constexpr int kRuns = 12;

    void SetUp() override {
        std::vector<gritwheel::BuiltEntry> built;
        std::string names;
        for (int f = 0; f < kFolders; ++f) {
            for (int e = 0; e < kFilesPerFolder; ++e) {
                const std::string name =
                    "f" + std::to_string(f) + "/e" + std::to_string(e) + ".bin";
                std::string data(static_cast<std::size_t>(1024 + 16 * e),
                                 static_cast<char>('a' + f % 26));
                data += name;
                built.push_back({gritwheel::testing::PathHashOf(name), data,
                                 static_cast<std::uint32_t>(data.size()), 0});
                names += name + "\n";
                complete[name] = data;
            }
        }
        WriteFile(folder / "names.list", names);
        WriteFile(folder / "many.xpac", gritwheel::BuildArchive(built, false));
    }

    // Starts a run, signals it once it has entered a folder and `delay` later, and waits for it.
    // True when the signal ended it; a run that was over first must have made everything.
    bool SignalledRun(const std::vector<std::string>& options, std::chrono::microseconds delay) {
        const ManyWritersCase& c = GetParam();
        StartedProcess unpack =
            StartUnpack(folder.Path(), {c.namedTemporaryFiles, 0}, "many.xpac", options);
        while (StillRunning(unpack.Id()) && !HoldsSomethingBelow(unpack.Id(), root)) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        std::this_thread::sleep_for(delay);
        EXPECT_EQ(::kill(unpack.Id(), c.signalNumber), 0);
        const ProcessResult result = unpack.Wait();
        if (result.Signal == 0) {
            EXPECT_EQ(result.Status, 0) << result.Err;
            return false;
        }
        EXPECT_EQ(result.Signal, c.signalNumber) << result.Err;
        return true;
    }

    gritwheel::testing::TempFolder folder;
    fs::path root = folder.Path() / "many";
    Tree complete; // every entry's file as the run makes it
};

// The files below the output root, without the folders.
Tree FilesBelow(const fs::path& root) {
    Tree files = TreeSnapshot(root);
    std::erase_if(files, [](const auto& item) { return item.first.ends_with('/'); });
    return files;
}

// How `files` differ from `expected`, one line a name, so that a failure stays readable.
std::vector<std::string> Differences(const Tree& files, const Tree& expected) {
    std::vector<std::string> differences;
    for (const auto& [name, contents] : files) {
        const auto found = expected.find(name);
        if (found == expected.end()) {
            differences.push_back("left behind: " + name);
        } else if (found->second != contents) {
            differences.push_back("not its entry's bytes: " + name);
        }
    }
    for (const auto& item : expected) {
        if (!files.contains(item.first)) {
            differences.push_back("missing: " + item.first);
        }
    }
    return differences;
}

bool IsTemporaryName(const std::string& path) {
    return fs::path(path).filename().string().starts_with(".xpac-");
}

TEST_P(ManyWritersInterrupted, LeavesOnlyCompleteFilesUnderEntryNames) {
    const ManyWritersCase& c = GetParam();
    const std::vector<std::string> options{"--jobs", std::to_string(c.jobs)};
    // A kill cannot be caught: each killed run goes into what the ones before left, over their
    // files, and one run to the end must then leave the whole tree and nothing else.
    const bool killed = c.signalNumber == SIGKILL;
    int interrupted = 0;
    for (int run = 0; run < kRuns; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        if (!killed) {
            fs::remove_all(root);
        }
        // From the first folder it enters on, then a little later each run.
        if (SignalledRun(options, std::chrono::microseconds(500 * run))) {
            ++interrupted;
        }
        Tree files = FilesBelow(root);
        if (killed) {
            std::erase_if(files, [](const auto& item) { return IsTemporaryName(item.first); });
        }
        Tree reached; // the entries whose files the run got to, as they must be
        for (const auto& item : files) {
            if (const auto found = complete.find(item.first); found != complete.end()) {
                reached.insert(*found);
            }
        }
        EXPECT_EQ(Differences(files, reached), std::vector<std::string>{});
    }
    // Otherwise the runs are too short to show anything.
    EXPECT_GT(interrupted, kRuns / 2);
    if (killed) {
        const ProcessResult result =
            StartUnpack(folder.Path(), {c.namedTemporaryFiles, 0}, "many.xpac", options).Wait();
        EXPECT_EQ(result.Status, 0) << result.Err;
        EXPECT_EQ(Differences(FilesBelow(root), complete), std::vector<std::string>{});
    }
}

// The same over an earlier unpack whose every file differs: each name must then hold its older
// file or its entry's complete one, never neither; an older file kept aside goes with a later
// run's clean-up once this process has ended.
class ReplacingWritersInterrupted : public ManyWritersInterrupted {};

TEST_P(ReplacingWritersInterrupted, LeaveTheOlderFileOrTheNewOne) {
    const ManyWritersCase& c = GetParam();
    const std::vector<std::string> options{"--jobs", std::to_string(c.jobs)};
    Tree older;
    for (const auto& [name, data] : complete) {
        older[name] = "older " + name;
    }
    // Half the runs, each signal a little later: the older tree costs its making every run.
    constexpr int kReplacingRuns = kRuns / 2;
    int interrupted = 0;
    for (int run = 0; run < kReplacingRuns; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        fs::remove_all(root);
        for (const auto& [name, data] : older) {
            fs::create_directories((root / name).parent_path());
            WriteFile(root / name, data);
        }
        if (SignalledRun(options, std::chrono::microseconds(1000 * run))) {
            ++interrupted;
        }
        Tree files = FilesBelow(root);
        std::vector<std::string> hidden;
        for (const auto& item : files) {
            if (IsTemporaryName(item.first)) {
                hidden.push_back(item.first);
            }
        }
        // A handled signal takes away every hidden name, older files kept aside too; only a
        // kill may leave some, for the next run.
        if (c.signalNumber != SIGKILL) {
            EXPECT_EQ(hidden, std::vector<std::string>{});
        }
        std::erase_if(files, [](const auto& item) { return IsTemporaryName(item.first); });
        std::vector<std::string> neither;
        for (const auto& [name, data] : complete) {
            const auto found = files.find(name);
            if (found == files.end() || (found->second != data && found->second != older[name])) {
                neither.push_back(name);
            }
        }
        EXPECT_EQ(neither, std::vector<std::string>{});
    }
    EXPECT_GT(interrupted, kReplacingRuns / 2);
    // A run to the end over what the interrupted one left makes every file and keeps nothing
    // aside, its own or the interrupted run's.
    const ProcessResult result =
        StartUnpack(folder.Path(), {c.namedTemporaryFiles, 0}, "many.xpac", options).Wait();
    EXPECT_EQ(result.Status, 0) << result.Err;
    EXPECT_EQ(Differences(FilesBelow(root), complete), std::vector<std::string>{});
}

std::vector<ManyWritersCase> ReplacingCases() {
    std::vector<ManyWritersCase> cases;
    for (const int signalNumber : {SIGTERM, SIGKILL}) {
        for (const bool named : {false, true}) {
            cases.push_back({signalNumber, 8u, named});
        }
    }
    // The other handled signals take the same handler: one way of making files each.
    cases.push_back({SIGINT, 8u, false});
    cases.push_back({SIGHUP, 8u, true});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Signals, ReplacingWritersInterrupted,
                         ::testing::ValuesIn(ReplacingCases()));

std::vector<ManyWritersCase> ManyWritersCases() {
    std::vector<ManyWritersCase> cases;
    for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP, SIGKILL}) {
        for (const unsigned jobs : {8u, 64u}) {
            for (const bool named : {false, true}) {
                cases.push_back({signalNumber, jobs, named});
            }
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Signals, ManyWritersInterrupted, ::testing::ValuesIn(ManyWritersCases()));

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
