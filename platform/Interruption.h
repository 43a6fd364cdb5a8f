#pragma once

#include <functional>
#include <thread>

namespace gritwheel {

// Prepares the program for being stopped from outside: SIGINT, SIGTERM and SIGHUP (on Windows
// Ctrl+C and a closing console) first remove the temporary names of files in flight, then end
// the program as the signal would; a file-size limit becomes a write error instead of a kill.
// A signal the parent left ignored stays ignored. Call once, at the start of the program.
void PrepareForInterruption();

// Starts a thread that never takes SIGINT, SIGTERM or SIGHUP, so that they reach a thread that
// waits on the writers rather than one in the middle of a file. (Windows runs its handler on a
// thread of its own already.)
std::thread StartThreadWithoutStopSignals(std::function<void()> work);

} // namespace gritwheel
