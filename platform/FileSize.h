#pragma once

#include <cstdint>
#include <string>

namespace gritwheel {

// The size the file system reports for the file at `path`, links followed; 0 when it cannot
// tell (a missing file, a folder), for callers whose later open says why.
std::uint64_t ReportedFileSize(const std::string& path);

} // namespace gritwheel
