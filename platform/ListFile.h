#pragma once

#include <string>
#include <vector>

namespace gritwheel {

// Reads a list file whole as raw bytes and splits it into lines. Raises CannotOpenFile.
std::vector<std::string> ReadListFile(const std::string& path);

} // namespace gritwheel
