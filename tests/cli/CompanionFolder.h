#pragma once

// A test that runs the companion as a real process in a temporary folder of its own.
#include "support/ProcessRun.h"
#include "support/TempFolder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace gritwheel::testing {

class CompanionFolder : public ::testing::Test {
protected:
    ProcessResult Run(const std::vector<std::string>& args,
                      const std::string& program = XPAC_PROGRAM) {
        return RunProcess(program, args, folder_.string());
    }

    ProcessResult RunSetUp(const std::vector<std::string>& args, const ChildSetup& setup) {
        return RunProcess(XPAC_PROGRAM, args, folder_.string(), setup);
    }

    const TempFolder temp_;
    const std::filesystem::path folder_ = temp_.Path();
};

} // namespace gritwheel::testing
