#pragma once

namespace gritwheel {

// The most writers one run makes files on at once; the companion's --jobs takes 1 to this, and
// the table of temporary names has room for every one of them.
inline constexpr unsigned kMostWriters = 64;

// The most older files a run keeps aside at once, each under a hidden name until its
// replacement is confirmed or taken back: the window of entries in flight at sixteen writers.
// The table of temporary names has room for them beside the writers' files. A replacement
// beyond them waits for every entry before it instead.
inline constexpr unsigned kMostKeptAsideFiles = 16384;

} // namespace gritwheel
