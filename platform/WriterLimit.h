#pragma once

namespace gritwheel {

// The most writers one run makes files on at once; the companion's --jobs takes 1 to this, and
// the table of temporary names has room for every one of them.
inline constexpr unsigned kMostWriters = 64;

} // namespace gritwheel
