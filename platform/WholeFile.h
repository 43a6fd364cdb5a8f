#pragma once

#include <string>

namespace gritwheel {

class InputFile;

// Reads a file whole as raw bytes, others allowed to read it meanwhile; a pipe or a FIFO is
// read to its end. Raises CannotOpenFile.
std::string ReadWholeFile(const std::string& path);
// Reads an open regular file whole from its start in one allocation of the size the system
// reports; a size past what memory can address fails as running out of memory does.
std::string ReadWholeRegularFile(const InputFile& file);

} // namespace gritwheel
