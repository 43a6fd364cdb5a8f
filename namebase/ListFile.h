#pragma once

#include "NameList.h"

#include <string>

namespace gritwheel {

// Reads a list file whole as raw bytes and splits it into lines; a pipe or a FIFO is read to
// its end. Raises CannotOpenFile.
NameList ReadListFile(const std::string& path);

} // namespace gritwheel
