// The companion's progress bar as a terminal sees it.
#include "support/CoreFixture.h"
#include "support/ProcessRun.h"
#include "tools/ArchiveBuilder.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace gritwheel {
namespace {

// A pseudo-terminal whose far end becomes the program's standard error.
class PseudoTerminal {
public:
    // The far end can be opened only after grantpt and unlockpt have succeeded. If a step fails,
    // far_ stays -1 and Open() returns false, so a test must ask Open() first. O_NOCTTY keeps the
    // terminal from becoming the controlling one of the test process.
    PseudoTerminal() {
        main_ = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (main_ >= 0 && ::grantpt(main_) == 0 && ::unlockpt(main_) == 0) {
            far_ = ::open(::ptsname(main_), O_RDWR | O_NOCTTY);
        }
    }
    ~PseudoTerminal() {
        CloseFarEnd();
        if (main_ >= 0) {
            ::close(main_);
        }
    }
    // The object owns both descriptors; a copy would close them a second time.
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    bool Open() const { return main_ >= 0 && far_ >= 0; }
    int FarEnd() const { return far_; }
    // Can be called more than once: the test closes the far end early, and the destructor then
    // finds -1 and does nothing.
    void CloseFarEnd() {
        if (far_ >= 0) {
            ::close(far_);
            far_ = -1;
        }
    }
    // Everything written so far.
    std::string Drain() const {
        ::fcntl(main_, F_SETFL, ::fcntl(main_, F_GETFL) | O_NONBLOCK);
        std::string text;
        char buffer[4096];
        while (true) {
            // The descriptor is non-blocking by now, so an empty terminal gives an error instead
            // of a wait. That error, an end of file or a closed far end all finish the loop; only
            // an interrupted read is tried again.
            const ssize_t got = ::read(main_, buffer, sizeof buffer);
            if (got > 0) {
                text.append(buffer, static_cast<std::size_t>(got));
            } else if (got < 0 && errno == EINTR) {
                continue;
            } else {
                return text;
            }
        }
    }

private:
    int main_ = -1;
    int far_ = -1;
};

TEST(TerminalProgressTest, TheBarCountsTheBytesOfALongEntry) {
    PseudoTerminal terminal;
    ASSERT_TRUE(terminal.Open());
    testing::TempFolder folder;
    // The two entries total 3 * step + 10 bytes, so the first step is just under a third and shows
    // as 33%. One job keeps the small entry from being finished before that first drawing.
    const std::uint64_t step = kBytesDoneStep;
    testing::WriteFile(
        folder / "big.xpac",
        BuildArchive({{1, std::string(3 * step + 5, 'x'), 0, 0}, {2, "small", 0, 0}}, false));
    const int farEnd = terminal.FarEnd();
    // Nothing reads the terminal while the program runs, so all it draws has to fit the terminal's
    // buffer.
    const testing::ProcessResult result = testing::RunProcess(
        XPAC_PROGRAM, {"unpack", "--jobs", "1", "big.xpac"}, folder.Path().string(),
        [farEnd] { return ::dup2(farEnd, STDERR_FILENO) == STDERR_FILENO; });
    terminal.CloseFarEnd();
    ASSERT_EQ(result.Status, 0);
    const std::string shown = terminal.Drain();
    // The shift drops the remainder and ".0" is fixed text, so this holds only while the step is a
    // whole number of MiB: 3145728 bytes give "3.0 MiB".
    const auto mebibytes = [](std::uint64_t bytes) {
        return std::to_string(bytes >> 20) + ".0 MiB";
    };
    // The first step of the first entry draws at once, before any entry is done.
    EXPECT_NE(shown.find("\r[#########---------------------]  33% " + mebibytes(step) +
                         ", 0/2 entries\033[K"),
              std::string::npos)
        << shown;
    // The ten bytes beyond three steps are too few to change the first decimal.
    EXPECT_NE(shown.find("] 100% " + mebibytes(3 * step)), std::string::npos) << shown;
    EXPECT_NE(shown.find(", 2/2 entries\033[K"), std::string::npos) << shown;
    // Cleared at the end, so that the summary stands alone.
    EXPECT_TRUE(shown.ends_with("\r\033[K")) << shown;
}

} // namespace
} // namespace gritwheel
