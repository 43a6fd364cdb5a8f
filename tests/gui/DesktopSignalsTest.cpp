// The desktop program itself, started as from a shell that leaves every signal at its default:
// a file-size limit must not kill it, and a stop signal must end it as that signal does.
#include <chrono>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// The signal mask of `field` ("SigIgn", "SigCgt") in the process's status; 0 once it is gone.
std::uint64_t SignalMask(pid_t process, const std::string& field) {
    std::ifstream status("/proc/" + std::to_string(process) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with(field + ":")) {
            return std::stoull(line.substr(field.size() + 1), nullptr, 16);
        }
    }
    return 0;
}

constexpr std::uint64_t Bit(int signalNumber) {
    return std::uint64_t{1} << (signalNumber - 1);
}

pid_t StartDesktopProgram() {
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
    const int quiet = ::open("/dev/null", O_WRONLY);
    ::dup2(quiet, STDOUT_FILENO);
    ::dup2(quiet, STDERR_FILENO);
    ::execl(GRITWHEEL_DESKTOP_PROGRAM, GRITWHEEL_DESKTOP_PROGRAM, static_cast<char*>(nullptr));
    ::_exit(127);
}

class DesktopSignalsTest : public ::testing::TestWithParam<int> {};

TEST_P(DesktopSignalsTest, FileSizeLimitIsIgnoredAndTheStopSignalEndsTheProgramAsItSays) {
    const int signalNumber = GetParam();
    const pid_t program = StartDesktopProgram();
    ASSERT_GT(program, 0);
    // The program prepares itself at start-up; give it time under a loaded machine.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::uint64_t ignored = 0;
    std::uint64_t caught = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        ignored = SignalMask(program, "SigIgn");
        caught = SignalMask(program, "SigCgt");
        if ((ignored & Bit(SIGXFSZ)) != 0 && (caught & Bit(signalNumber)) != 0) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_NE(ignored & Bit(SIGXFSZ), 0U) << "SIGXFSZ is not ignored";
    EXPECT_NE(caught & Bit(signalNumber), 0U) << strsignal(signalNumber) << " is not caught";
    ASSERT_EQ(::kill(program, signalNumber), 0);
    int status = 0;
    const auto waitDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (::waitpid(program, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > waitDeadline) {
            ::kill(program, SIGKILL);
            ::waitpid(program, &status, 0);
            FAIL() << "the program did not end on " << strsignal(signalNumber);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
    EXPECT_EQ(WTERMSIG(status), signalNumber);
}

INSTANTIATE_TEST_SUITE_P(StopSignals, DesktopSignalsTest,
                         ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const auto& row) { return std::string(sigabbrev_np(row.param)); });

} // namespace
