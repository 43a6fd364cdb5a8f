#pragma once

// Programs run as child processes, as a shell would start them. On Windows a program runs with
// its output captured only: a set-up inside the child, a handle to a started program and the
// looks into /proc need POSIX.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>
#ifndef _WIN32
#include <sys/types.h>
#endif

namespace gritwheel::testing {

struct ProcessResult {
    int Status = -1; // the exit status, -1 when a signal ended the program
    int Signal = 0;  // the signal that ended it, 0 when it exited
    std::string Out;
    std::string Err;
};

// Runs in the child once its output is redirected, just before the program starts; returns
// false or throws when the child cannot be set up as the test needs (it then ends with status
// 126). POSIX only: on Windows a run with a set-up throws.
using ChildSetup = std::function<bool()>;
// Takes each piece of standard output as it comes; returns false to close the pipe, as a reader
// such as `head` does.
using OutputReader = std::function<bool(std::string_view piece)>;

#ifndef _WIN32
// A program started in `folder`, its standard error kept in a file there and its standard
// output on `output` (a descriptor the child takes over; -1 for none). Unless waited for, it
// is killed and reaped when the handle goes.
class StartedProcess {
public:
    StartedProcess(const std::string& program, const std::vector<std::string>& args,
                   const std::string& folder, const ChildSetup& setup, int output = -1);
    ~StartedProcess();
    StartedProcess(const StartedProcess&) = delete;
    StartedProcess& operator=(const StartedProcess&) = delete;

    pid_t Id() const { return child_; }
    // Waits for the program's end: its status or signal and its standard error.
    ProcessResult Wait();

private:
    pid_t child_ = -1;
    std::string errPath_;
    bool waited_ = false;
};

#endif

// Runs a program to its end in `folder` with standard output and error captured.
ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::string& folder, const ChildSetup& setup = {});

// As RunProcess, with standard output handed to `reader` through a pipe instead of kept.
ProcessResult RunProcessReadingOutput(const std::string& program,
                                      const std::vector<std::string>& args,
                                      const std::string& folder, const ChildSetup& setup,
                                      const OutputReader& reader);

#ifndef _WIN32
// Whether the child is still running (not yet a zombie), without reaping it.
bool StillRunning(pid_t child);
// The size of the largest regular file the child holds open below `folder`, named or not.
std::uint64_t LargestFileOpenBelow(pid_t child, const std::filesystem::path& folder);
#endif

} // namespace gritwheel::testing
