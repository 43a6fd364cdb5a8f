#pragma once

#include <string>

namespace gritwheel {

// The path with every link along it resolved, so that a file reached through a link can be
// replaced where it lies; the path as given where it cannot be resolved, and on Windows.
std::string PathWithLinksResolved(const std::string& path);

} // namespace gritwheel
