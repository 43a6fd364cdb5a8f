#pragma once

#include "platform/TemporaryNameRegistry.h"

namespace gritwheel {

// The most writers one run makes files on at once; the companion's --jobs takes 1 to this.
inline constexpr unsigned kMostWriters = 64;
// Each writer holds one file's name at a time; the rest of the stop-signal clean-up's room is
// for the run's own thread and for callers that hold two files at once.
static_assert(2 * kMostWriters <= kRoomForFilesInFlight);

// The most older files a run keeps aside at once, each under a hidden name until its
// replacement is confirmed or taken back: the window of entries in flight at sixteen writers,
// all the room the stop-signal clean-up has for them. A replacement beyond them waits for
// every entry before it instead.
inline constexpr unsigned kMostKeptAsideFiles = 16384;
static_assert(kMostKeptAsideFiles == kRoomForKeptAsideNames);

} // namespace gritwheel
