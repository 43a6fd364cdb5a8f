// The companion stopped from outside while it writes: by a signal, or by a file-size limit.
#include "core/CoreFixture.h"
#include "xpac/XpacRecords.h"

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using gritwheel::testing::TreeSnapshot;
using gritwheel::testing::WriteFile;
using Tree = std::map<std::string, std::string>;

constexpr std::uint64_t kMiB = 1024 * 1024;

// An archive of one entry, "big.bin", whose data is a hole of `size` bytes behind the table.
void WriteArchiveOfOneEntry(const std::string& path, std::uint32_t size,
                            const std::string& data = "") {
    std::string table(gritwheel::kXpacHeaderSize + gritwheel::kXpacEntrySize, '\0');
    auto* raw = reinterpret_cast<unsigned char*>(table.data());
    gritwheel::XpacHeader header;
    header.EntryCount = 1;
    gritwheel::EncodeHeader(header, false, raw);
    gritwheel::XpacEntry entry;
    entry.NameHash = gritwheel::testing::PathHashOf("big.bin");
    entry.DataOffset = static_cast<std::uint32_t>(table.size());
    entry.DataSize = size;
    entry.ZSize = size;
    gritwheel::EncodeEntry(entry, false, raw + gritwheel::kXpacHeaderSize);
    gritwheel::testing::WriteSparseFile(path, table.size() + size, {{0, table + data}});
}

struct ChildSetting {
    bool namedTemporaryFiles = false;
    std::uint64_t fileSizeLimit = 0; // none when 0
};

// Starts `xpac unpack --quiet --names names.list big.xpac` in `folder`, with the signals it
// is tested on at their default action, as an ordinary shell leaves them.
pid_t StartUnpack(const fs::path& folder, const ChildSetting& setting) {
    const pid_t child = ::fork();
    if (child != 0) {
        return child;
    }
    for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP, SIGXFSZ}) {
        std::signal(signalNumber, SIG_DFL);
    }
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    if (setting.fileSizeLimit != 0) {
        const rlimit limit{setting.fileSizeLimit, setting.fileSizeLimit};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    if (setting.namedTemporaryFiles) {
        ::setenv("GRITWHEEL_NAMED_TEMPORARY_FILES", "1", 1);
    } else {
        ::unsetenv("GRITWHEEL_NAMED_TEMPORARY_FILES");
    }
    const int errors = ::open((folder / "errors.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(errors, STDERR_FILENO);
    if (::chdir(folder.c_str()) == 0) {
        ::execl(XPAC_PROGRAM, XPAC_PROGRAM, "unpack", "--quiet", "--names", "names.list",
                "big.xpac", static_cast<char*>(nullptr));
    }
    ::_exit(127);
}

int WaitFor(pid_t child) {
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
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
    const pid_t child = StartUnpack(folder.Path(), {c.namedTemporaryFiles, 0});
    ASSERT_GT(child, 0);
    bool grown = false;
    while (!grown && StillRunning(child)) {
        grown = LargestFileOpenBelow(child, root) >= c.grownTo;
        if (!grown) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    ASSERT_TRUE(grown) << "the child ended before writing " << c.grownTo << " bytes";
    ASSERT_EQ(::kill(child, c.signalNumber), 0);
    const int status = WaitFor(child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
    EXPECT_EQ(WTERMSIG(status), c.signalNumber);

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
            const int status = WaitFor(StartUnpack(folder.Path(), {named, 1 * kMiB}));
            ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
            EXPECT_EQ(WEXITSTATUS(status), 1);
            EXPECT_NE(
                gritwheel::testing::ReadFile(folder / "errors.txt").find("Stream write error"),
                std::string::npos);
            EXPECT_EQ(TreeSnapshot(root), expected);
        }
    }
}

} // namespace
