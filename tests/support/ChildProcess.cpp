/*
 * Runs test work in a forked copy of the process and brings its result back as text through a
 * pipe, so that limits, mounts and a changed user end with the child. The limit, mount and user
 * functions are meant to be called from the work given to RunInChild, which turns what they throw
 * into its report. A mount belongs after EnterPrivateMountNamespace, and BecomeNobody after
 * whatever still needs root.
 */
#include "ChildProcess.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <grp.h>
#include <pwd.h>
#include <sched.h>
#include <stdexcept>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace gritwheel::testing {

namespace {
// A pipe may take only part of a long text at once, so each round goes on from `done`. A failed
// write ends the sending without an error, as the child has no other way to report.
void WriteAll(int descriptor, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t written = ::write(descriptor, text.data() + done, text.size() - done);
        if (written <= 0) {
            return;
        }
        done += static_cast<std::size_t>(written);
    }
}

// Call it right after the failed call: it reads errno, which a later call may change.
[[noreturn]] void Fail(const std::string& what) {
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

// Soft and hard limit are set alike, so a process without privileges cannot raise the limit again.
void Limit(int resource, std::uint64_t amount, const char* what) {
    const rlimit limit{static_cast<rlim_t>(amount), static_cast<rlim_t>(amount)};
    if (::setrlimit(resource, &limit) != 0) {
        Fail(std::string("limiting ") + what);
    }
}
} // namespace

ChildReport RunInChild(const std::function<std::string()>& work) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) {
        throw std::runtime_error("pipe failed");
    }
    // The child works on a copy of the parent's memory: `work` can read what it captured, but its
    // changes do not reach the parent. Only the text does.
    const pid_t child = ::fork();
    if (child < 0) {
        throw std::runtime_error("fork failed");
    }
    if (child == 0) {
        ::close(pipeEnds[0]);
        int code = 0;
        std::string text;
        try {
            text = work();
        } catch (const std::exception& error) {
            text = std::string("exception: ") + error.what();
            code = 1;
        }
        // Leaving by _exit skips the exit handlers and stdio buffers inherited from the parent,
        // which would otherwise run or be flushed twice.
        WriteAll(pipeEnds[1], text);
        ::_exit(code);
    }
    ::close(pipeEnds[1]);
    // The pipe is emptied before waiting for the child, because a text larger than the pipe holds
    // would block the child's write and neither side would go on.
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(pipeEnds[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        text.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(pipeEnds[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFSIGNALED(status)) {
        return {false, "ended by signal " + std::to_string(WTERMSIG(status))};
    }
    return {WIFEXITED(status) && WEXITSTATUS(status) == 0, text};
}

void LimitFileSize(std::uint64_t bytes, FileSizeSignal signal) {
    // The signal is ignored before the limit is set, since its default action ends the process.
    if (signal == FileSizeSignal::Ignored && std::signal(SIGXFSZ, SIG_IGN) == SIG_ERR) {
        Fail("ignoring SIGXFSZ");
    }
    Limit(RLIMIT_FSIZE, bytes, "the file size");
}

void LimitAddressSpace(std::uint64_t bytes) {
    Limit(RLIMIT_AS, bytes, "the address space");
}

void LimitOpenFiles(std::uint64_t count) {
    Limit(RLIMIT_NOFILE, count, "the open files");
}

bool RunningAsRoot() {
    return ::geteuid() == 0;
}

bool ChildCanMount() {
    // Tried once and remembered. The attempt is made in a child, so the test process keeps its own
    // namespace, and without root no child is made.
    static const bool canMount = RunningAsRoot() && RunInChild([] {
                                                        EnterPrivateMountNamespace();
                                                        return std::string("yes");
                                                    }).Text == "yes";
    return canMount;
}

void EnterPrivateMountNamespace() {
    if (::unshare(CLONE_NEWNS) != 0) {
        Fail("unshare");
    }
    // Without this, mounts made here would show in the parent's namespace too.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        Fail("making mounts private");
    }
}

void MountSmallFileSystem(const std::string& folder, std::size_t bytes, std::size_t inodes) {
    std::string options = "size=" + std::to_string(bytes);
    if (inodes != 0) {
        options += ",nr_inodes=" + std::to_string(inodes);
    }
    if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) != 0) {
        Fail("mounting tmpfs on " + folder);
    }
}

void MakeReadOnly(const std::string& folder) {
    // Two steps, since a bind mount takes the read-only flag only when it is remounted.
    if (::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
        ::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
        Fail("read-only bind mount of " + folder);
    }
}

void BecomeNobody() {
    const passwd* nobody = ::getpwnam("nobody");
    const uid_t user = nobody ? nobody->pw_uid : 65534;
    const gid_t group = nobody ? nobody->pw_gid : 65534;
    // The user goes last: once root is given up, the groups could no longer be changed.
    if (::setgroups(0, nullptr) != 0 || ::setresgid(group, group, group) != 0 ||
        ::setresuid(user, user, user) != 0) {
        Fail("dropping to nobody");
    }
}

std::size_t OpenDescriptorCount() {
    std::size_t count = 0;
    // The iterator's own descriptor is counted too, so compare two counts rather than relying on
    // one.
    for ([[maybe_unused]] const auto& item : std::filesystem::directory_iterator("/proc/self/fd")) {
        ++count;
    }
    return count;
}

} // namespace gritwheel::testing
