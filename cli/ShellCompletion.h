#pragma once

#include <string>
#include <string_view>

namespace gritwheel::cli {

// The completion scripts of bash, zsh and fish, made from the command and option tables at
// build time, as the man page is: each offers the commands, then a command's own options, the
// words an option takes and files or folders where it takes a path.
std::string BashCompletion();
std::string ZshCompletion();
std::string FishCompletion();

// The script for `shell` ("bash", "zsh" or "fish"). Raises Error for any other name.
std::string ShellCompletion(std::string_view shell);

} // namespace gritwheel::cli
