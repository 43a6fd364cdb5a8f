#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace gritwheel::testing {

struct ProcessResult {
    int Status = -1; // the exit status, -1 when a signal ended the program
    int Signal = 0;  // the signal that ended it, 0 when it exited
    std::string Out;
    std::string Err;
};

// Runs in the child once its output is redirected, just before the program starts; returns
// false when the child cannot be set up as the test needs (it then ends with status 126).
using ChildSetup = std::function<bool()>;
// Takes each piece of standard output as it comes; returns false to close the pipe, as a reader
// such as `head` does.
using OutputReader = std::function<bool(std::string_view piece)>;

// Runs a program to its end in `folder` with standard output and error captured.
ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::string& folder, const ChildSetup& setup = {});

// As RunProcess, with standard output handed to `reader` through a pipe instead of kept.
ProcessResult RunProcessReadingOutput(const std::string& program,
                                      const std::vector<std::string>& args,
                                      const std::string& folder, const ChildSetup& setup,
                                      const OutputReader& reader);

} // namespace gritwheel::testing
