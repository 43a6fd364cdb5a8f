#pragma once

#include "CommandLine.h"

#include <functional>
#include <string>

namespace gritwheel::cli {

// Takes an option of unknown, discover or unpack --typed-unknowns into `line`; false when `arg`
// is none of theirs for this command. `value` gives the option's value or raises UsageError.
bool TakeRecoveryOption(CommandLine& line, const std::string& arg,
                        const std::function<const std::string&()>& value);

// What the options cannot say alone: discover lists as table or tsv only.
void CheckRecoveryOptions(const CommandLine& line);

} // namespace gritwheel::cli
