// New files where the file system refuses unnamed files: the system call is made to fail as such
// a file system fails it, in a child of its own, so that the product's own detection is tested.
#include "platform/FileErrors.h"
#include "platform/NewFile.h"
#include "support/CoreFixture.h"

#include <cerrno>
#include <cstddef>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>

namespace gritwheel {
namespace {

using testing::NamesIn;
using testing::ReadFile;
using testing::TempFolder;

#if defined(__x86_64__)
constexpr std::uint32_t kHostArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr std::uint32_t kHostArch = AUDIT_ARCH_AARCH64;
#else
constexpr std::uint32_t kHostArch = 0;
#endif

// From here on, in this process, every openat asking for an unnamed file fails with `error`.
void RefuseUnnamedFiles(int error) {
    sock_filter program[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kHostArch, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_openat, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        // The low half of the flags argument on a little-endian host.
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[2])),
        BPF_STMT(BPF_ALU | BPF_AND | BPF_K, O_TMPFILE),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, O_TMPFILE, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (static_cast<std::uint32_t>(error) & 0xFFFF)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    const sock_fprog filter{static_cast<unsigned short>(std::size(program)), program};
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
        ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) != 0) {
        throw std::runtime_error("cannot install the filter");
    }
}

std::string Joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) {
        const bool temporary = name.starts_with(".xpac-") && name.ends_with(".tmp");
        text += (temporary ? std::string("<temporary>") : name) + " ";
    }
    return text;
}

struct RefusalCase {
    const char* name;
    int error;
    // Whether the file system's answer is taken as a refusal of unnamed files; other errors
    // are reported.
    bool fallsBack;
};

class UnnamedFileRefusalTest : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(UnnamedFileRefusalTest, FallsBackToATemporaryNameOrReportsTheError) {
    if (kHostArch == 0) {
        GTEST_SKIP() << "no filter written for this processor";
    }
    const RefusalCase& c = GetParam();
    const TempFolder folder;
    const std::string path = folder / "out.bin";
    const testing::ChildReport report = testing::RunInChild([&] {
        RefuseUnnamedFiles(c.error);
        std::string seen;
        {
            NewFile file(path);
            file.Write("new contents", 12);
            seen += "writing: " + Joined(NamesIn(folder.Path()));
            file.Commit();
        }
        seen += "| committed: " + Joined(NamesIn(folder.Path())) + ReadFile(path);
        {
            NewFile abandoned(path);
            abandoned.Write("abandoned", 9);
        }
        seen += " | abandoned: " + Joined(NamesIn(folder.Path())) + ReadFile(path);
        return seen;
    });
    if (c.fallsBack) {
        // The folder as seen while the file is written, after Commit and after an abandoned
        // second writer.
        EXPECT_EQ(report.Text, "writing: <temporary> | committed: out.bin new contents | "
                               "abandoned: out.bin new contents");
    } else {
        EXPECT_EQ(report.Text, "exception: Cannot create file \"" + path + "\". " +
                                   SystemReason(ErrnoError(c.error)));
        EXPECT_EQ(NamesIn(folder.Path()), std::vector<std::string>{});
    }
}

INSTANTIATE_TEST_SUITE_P(Refusals, UnnamedFileRefusalTest,
                         ::testing::Values(RefusalCase{"NotSupported", EOPNOTSUPP, true},
                                           // Kernels older than the flag take it for O_DIRECTORY.
                                           RefusalCase{"IsAFolder", EISDIR, true},
                                           RefusalCase{"Invalid", EINVAL, true},
                                           RefusalCase{"AccessDenied", EACCES, false}),
                         [](const auto& row) { return std::string(row.param.name); });

} // namespace
} // namespace gritwheel
