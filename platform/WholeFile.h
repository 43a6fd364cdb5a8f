#pragma once

#include <string>

namespace gritwheel {

// Reads a file whole as raw bytes, others allowed to read it meanwhile; a pipe or a FIFO is
// read to its end. Raises CannotOpenFile.
std::string ReadWholeFile(const std::string& path);

} // namespace gritwheel
