#pragma once

#include <string>

namespace gritwheel::cli {

// What --help prints: each command's usage and lines, then the options', from their tables.
std::string HelpText();

} // namespace gritwheel::cli
