#pragma once

namespace gritwheel {

// Prepares the program for being stopped from outside: SIGINT, SIGTERM and SIGHUP (on Windows
// Ctrl+C and a closing console) first remove the temporary names of files in flight, then end
// the program as the signal would; a file-size limit becomes a write error instead of a kill.
// A signal the parent left ignored stays ignored. Call once, at the start of the program.
void PrepareForInterruption();

} // namespace gritwheel
