#pragma once

#include <string>

namespace gritwheel {

// The folder of the running executable, ending in the path separator.
std::string ProgramFolder();

} // namespace gritwheel
