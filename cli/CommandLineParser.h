#pragma once

#include "CommandLine.h"

#include <string>
#include <vector>

namespace gritwheel::cli {

// Reads the line by the option and command tables. Raises UsageError for anything the commands
// do not take.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

} // namespace gritwheel::cli
