// Archives and lists that are not regular files: an archive is refused at once, without
// waiting on a FIFO that nobody writes; a list from a pipe or a FIFO is read to its end.
// Each case runs in a child that an alarm ends, so that a hang fails instead of stalling.
#include "namebase/ListFile.h"
#include "platform/FileErrors.h"
#include "support/CoreFixture.h"
#include "xpac/ArchiveReader.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace gritwheel {
namespace {

using testing::RunInChild;
using testing::TempFolder;

constexpr unsigned kHangLimitSeconds = 30;

enum class Special { Fifo, Device, Socket, Folder };

struct SpecialCase {
    const char* Label;
    Special Kind;
    // The reason after "Cannot open file "…". ": a fixed text, or the system's for an errno.
    const char* Reason;
    int SystemError;
};

void PrintTo(const SpecialCase& c, std::ostream* out) {
    *out << c.Label;
}

// Makes the special file in `folder` and returns its path.
std::string MakeSpecial(const TempFolder& folder, Special kind) {
    switch (kind) {
    case Special::Fifo: {
        const std::string path = folder / "game.xpac";
        if (::mkfifo(path.c_str(), 0600) != 0) {
            throw std::runtime_error("mkfifo failed");
        }
        return path;
    }
    case Special::Device:
        return "/dev/null";
    case Special::Socket: {
        const std::string path = folder / "game.xpac";
        const int listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        path.copy(address.sun_path, sizeof address.sun_path - 1);
        if (listening < 0 ||
            ::bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            throw std::runtime_error("bind failed");
        }
        return path; // the socket stays bound for the child's life
    }
    case Special::Folder:
        return folder.Path().string();
    }
    return {};
}

class SpecialArchiveTest : public ::testing::TestWithParam<SpecialCase> {};

TEST_P(SpecialArchiveTest, IsRefusedAtOnceWithItsReason) {
    const SpecialCase& c = GetParam();
    const TempFolder folder;
    const std::string path = MakeSpecial(folder, c.Kind);
    const testing::ChildReport report = RunInChild([&] {
        ::alarm(kHangLimitSeconds);
        try {
            const ArchiveReader reader(path);
            return std::string("opened");
        } catch (const CannotOpenFile& error) {
            return std::string(error.what());
        }
    });
    const std::string reason = c.Reason ? c.Reason : SystemReason(ErrnoError(c.SystemError));
    EXPECT_EQ(report.Text, "Cannot open file \"" + path + "\". " + reason);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, SpecialArchiveTest,
    ::testing::Values(SpecialCase{"FIFO", Special::Fifo, "Not a regular file", 0},
                      SpecialCase{"character device", Special::Device, "Not a regular file", 0},
                      SpecialCase{"socket", Special::Socket, nullptr, ENXIO},
                      SpecialCase{"folder", Special::Folder, nullptr, EISDIR}));

// A list of many lines, longer than a pipe holds at once.
std::string LongList() {
    std::string text;
    for (int i = 0; i < 20000; ++i) {
        text += "data/dir" + std::to_string(i % 100) + "/file" + std::to_string(i) + ".bin\n";
    }
    return text;
}

void WriteAllTo(int descriptor, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t wrote = ::write(descriptor, text.data() + done, text.size() - done);
        if (wrote < 0 && errno == EINTR) {
            continue;
        }
        if (wrote <= 0) {
            return; // the reader went away early; its result shows it
        }
        done += static_cast<std::size_t>(wrote);
    }
}

// The lines read, joined with "\n" again, so that a whole list compares with its text.
template <typename Lines> std::string Joined(const Lines& lines) {
    std::string text;
    for (const auto& line : lines) {
        text.append(line).push_back('\n');
    }
    return text;
}

TEST(StreamListTest, PipeIsReadToItsEnd) {
    const std::string text = LongList();
    const testing::ChildReport report = RunInChild([&] {
        ::alarm(kHangLimitSeconds);
        std::signal(SIGPIPE, SIG_IGN);
        int ends[2];
        if (::pipe(ends) != 0) {
            throw std::runtime_error("pipe failed");
        }
        std::thread writer([&] {
            WriteAllTo(ends[1], text);
            ::close(ends[1]);
        });
        // As a shell's <(...) hands it over.
        std::string read;
        try {
            read = Joined(ReadListFile("/dev/fd/" + std::to_string(ends[0])));
        } catch (const std::exception& error) {
            read = std::string("exception: ") + error.what();
        }
        ::close(ends[0]); // a writer still waiting gives up
        writer.join();
        return read;
    });
    EXPECT_EQ(report.Text.size(), text.size());
    EXPECT_TRUE(report.Text == text);
}

TEST(StreamListTest, NamedFifoIsReadToItsEnd) {
    const std::string text = LongList();
    const TempFolder folder;
    const std::string path = MakeSpecial(folder, Special::Fifo);
    const testing::ChildReport report = RunInChild([&] {
        ::alarm(kHangLimitSeconds);
        std::signal(SIGPIPE, SIG_IGN);
        std::thread writer([&] {
            const int descriptor = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
            if (descriptor >= 0) {
                WriteAllTo(descriptor, text);
                ::close(descriptor);
            }
        });
        std::string read;
        try {
            read = Joined(ReadListFile(path));
        } catch (const std::exception& error) {
            read = std::string("exception: ") + error.what();
        }
        writer.join();
        return read;
    });
    EXPECT_EQ(report.Text.size(), text.size());
    EXPECT_TRUE(report.Text == text);
}

TEST(StreamListTest, EmptyPipeIsAnEmptyList) {
    const testing::ChildReport report = RunInChild([&] {
        ::alarm(kHangLimitSeconds);
        int ends[2];
        if (::pipe(ends) != 0) {
            throw std::runtime_error("pipe failed");
        }
        ::close(ends[1]);
        return std::to_string(ReadListFile("/dev/fd/" + std::to_string(ends[0])).size());
    });
    EXPECT_EQ(report.Text, "0");
}

} // namespace
} // namespace gritwheel
