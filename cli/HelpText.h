#pragma once

#include <string>
#include <string_view>

namespace gritwheel::cli {

// What --help prints: each command's usage and lines, then the options', from their tables.
std::string HelpText();
// What "xpac COMMAND --help" prints: that command's usage, its lines and its options alone.
// Raises Error for a name no command has.
std::string CommandHelpText(std::string_view name);

} // namespace gritwheel::cli
