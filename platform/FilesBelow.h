#pragma once

#include <string>
#include <vector>

namespace gritwheel {

// The regular files below a folder, at every depth, in name order, so that every run reads them
// alike; links to folders are not followed. Raises CannotOpenFile naming the folder, at
// whatever depth, that cannot be walked.
std::vector<std::string> RegularFilesBelow(const std::string& folder);

} // namespace gritwheel
