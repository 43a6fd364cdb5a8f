#include "ProcessRun.h"

#include "FileContents.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace gritwheel::testing {

namespace {
// In the child only: puts `descriptor` at `target` and closes it there, or ends the child.
void MoveDescriptor(int descriptor, int target) {
    // A failed open arrives here as a negative descriptor. The copy made by dup2 has no
    // close-on-exec flag, so it stays open in the new program.
    if (descriptor < 0 || ::dup2(descriptor, target) < 0) {
        _exit(127);
    }
    ::close(descriptor);
}

int WaitFor(pid_t child) {
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}
// Atomic, so that threads starting programs at the same time get different numbers.
unsigned NextProcessNumber() {
    static std::atomic<unsigned> number{0};
    return ++number;
}
} // namespace

StartedProcess::StartedProcess(const std::string& program, const std::vector<std::string>& args,
                               const std::string& folder, const ChildSetup& setup, int output)
    // Each its own, so that programs started side by side in one folder keep theirs apart.
    : errPath_(folder + "/.stderr-" + std::to_string(NextProcessNumber())) {
    child_ = ::fork();
    if (child_ < 0) {
        throw std::runtime_error("fork failed");
    }
    // Only the parent returns. From here on the child must end in execv or _exit, or it would go
    // on running the test's code.
    if (child_ != 0) {
        return;
    }
    MoveDescriptor(output >= 0 ? output : ::open("/dev/null", O_WRONLY), STDOUT_FILENO);
    // Opened before chdir, because a relative `folder` would no longer lead to the same place
    // afterwards.
    MoveDescriptor(::open(errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), STDERR_FILENO);
    if (::chdir(folder.c_str()) != 0) {
        _exit(127);
    }
    try {
        if (setup && !setup()) {
            _exit(126);
        }
    } catch (const std::exception&) {
        _exit(126); // the set-up's own failure, told apart by the status
    }
    // The pointers borrow from `program` and `args`, and the list must end with a null. A relative
    // program path is looked up from `folder`, since chdir has already happened.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    // Reached only when execv fails; 127 is also what a shell reports for a command it cannot
    // find.
    _exit(127);
}

StartedProcess::~StartedProcess() {
    // SIGKILL cannot be caught or ignored, so the wait that follows does not depend on the
    // program's cooperation.
    if (!waited_) {
        ::kill(child_, SIGKILL);
        WaitFor(child_);
        std::remove(errPath_.c_str());
    }
}

ProcessResult StartedProcess::Wait() {
    const int status = WaitFor(child_);
    // Set before the error file is read: if that throws, the destructor must not signal a process
    // number that is already reaped and may be reused.
    waited_ = true;
    ProcessResult result;
    // A program that exits with 3 gives Status 3 and Signal 0; one ended by SIGKILL gives Status
    // -1 and Signal 9.
    result.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.Signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    result.Err = ReadFile(errPath_);
    std::remove(errPath_.c_str());
    return result;
}

ProcessResult RunProcessReadingOutput(const std::string& program,
                                      const std::vector<std::string>& args,
                                      const std::string& folder, const ChildSetup& setup,
                                      const OutputReader& reader) {
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    // The child closes the reading end by O_CLOEXEC; the writing end becomes its output.
    StartedProcess child(program, args, folder, setup, pipeEnds[1]);
    ::close(pipeEnds[1]);
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(pipeEnds[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // A read of 0 means that all writing ends are closed. When the reader stops early, the
        // reading end is closed before Wait, so a program still writing gets SIGPIPE instead of
        // blocking on a full pipe.
        if (got <= 0 || !reader(std::string_view(buffer, static_cast<std::size_t>(got)))) {
            break;
        }
    }
    ::close(pipeEnds[0]);
    return child.Wait();
}

bool StillRunning(pid_t child) {
    siginfo_t info{};
    // With WNOHANG, a child that has not ended leaves si_pid at 0. WNOWAIT keeps an ended one
    // waitable, so Wait can still collect its status.
    return ::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == 0;
}

std::uint64_t LargestFileOpenBelow(pid_t child, const std::filesystem::path& folder) {
    std::uint64_t largest = 0;
    std::error_code error;
    const std::filesystem::path descriptors = "/proc/" + std::to_string(child) + "/fd";
    for (const auto& item : std::filesystem::directory_iterator(descriptors, error)) {
        const std::string target = std::filesystem::read_symlink(item.path(), error).string();
        struct stat status {};
        // The added "/" keeps "/tmp/ab" from matching the folder "/tmp/a". The size is taken
        // through the descriptor's entry, not the link's text, so a file already removed from its
        // folder is still measured. A descriptor closed in the meantime is skipped.
        if (!error && target.starts_with(folder.string() + "/") &&
            ::stat(item.path().c_str(), &status) == 0 && S_ISREG(status.st_mode)) {
            largest = std::max<std::uint64_t>(largest, static_cast<std::uint64_t>(status.st_size));
        }
    }
    return largest;
}

} // namespace gritwheel::testing
