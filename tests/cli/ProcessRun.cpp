/*
 * Runs a program as a child process and collects how it ended and what it wrote. Standard output
 * comes through a pipe, piece by piece, while standard error goes to a file in the run's folder,
 * so a program that writes much to both cannot block on the one nobody is reading. RunProcess is
 * the reading variant with a reader that keeps every piece. The error file has a fixed name, so
 * two runs in one folder must not overlap.
 */
#include "ProcessRun.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace gritwheel::testing {

namespace {
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// In the child only: puts `descriptor` at `target` and closes it there, or ends the child.
void MoveDescriptor(int descriptor, int target) {
    if (descriptor < 0 || ::dup2(descriptor, target) < 0) {
        _exit(127);
    }
    ::close(descriptor);
}
} // namespace

ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::string& folder, const ChildSetup& setup) {
    std::string out;
    ProcessResult result =
        RunProcessReadingOutput(program, args, folder, setup, [&out](std::string_view piece) {
            out += piece;
            return true;
        });
    result.Out = std::move(out);
    return result;
}

ProcessResult RunProcessReadingOutput(const std::string& program,
                                      const std::vector<std::string>& args,
                                      const std::string& folder, const ChildSetup& setup,
                                      const OutputReader& reader) {
    const std::string errPath = folder + "/.stderr";
    int pipeEnds[2];
    // Close-on-exec keeps the pipe's own descriptors out of the program; the copy that dup2 makes
    // on standard output does not carry the flag and stays open.
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    const pid_t child = fork();
    if (child < 0) {
        throw std::runtime_error("fork failed");
    }
    if (child == 0) {
        ::close(pipeEnds[0]);
        MoveDescriptor(pipeEnds[1], STDOUT_FILENO);
        // Opened before the chdir, so a relative `folder` leads to the same file here and in the
        // parent.
        MoveDescriptor(::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), STDERR_FILENO);
        if (::chdir(folder.c_str()) != 0) {
            _exit(127);
        }
        // Comes after the redirection, so a setup can put something else in place of standard
        // output.
        if (setup && !setup()) {
            _exit(126);
        }
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const std::string& arg : args) {
            argv.push_back(const_cast<char*>(arg.c_str()));
        }
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        _exit(127);
    }
    ::close(pipeEnds[1]);
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(pipeEnds[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // Zero means that all writers have closed the pipe. The read end is closed before the wait
        // below: a child still writing then gets a broken pipe instead of blocking forever on a
        // full one.
        if (got <= 0 || !reader(std::string_view(buffer, static_cast<std::size_t>(got)))) {
            break;
        }
    }
    ::close(pipeEnds[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    ProcessResult result;
    result.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.Signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    result.Err = ReadAll(errPath);
    // Removed so that the folder holds just what the program itself left there.
    std::remove(errPath.c_str());
    return result;
}

} // namespace gritwheel::testing
