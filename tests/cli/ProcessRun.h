#pragma once

#include <string>
#include <vector>

namespace gritwheel::testing {

struct ProcessResult {
    int Status = -1;
    std::string Out;
    std::string Err;
};

// Runs a program to its end in `folder` with standard output and error captured.
ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::string& folder);

} // namespace gritwheel::testing
