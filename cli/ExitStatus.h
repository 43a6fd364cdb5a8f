#pragma once

#include "xpac/UnpackRun.h"

#include <exception>

namespace gritwheel::cli {

// The statuses the companion ends with; a worse one is greater, so that a command of several
// archives ends with std::max of theirs.
enum class ExitStatus {
    Completed = 0,     // every archive completed
    Failed = 1,        // an archive rejected, a run failed, a file or the output refused, no memory
    Differ = 1,        // diff: the archives differ, as cmp and diff say it
    UsageError = 2,    // a command line the companion does not take
    Trouble = 2,       // diff: the archives could not be compared, as cmp and diff say it
    NoHashLibrary = 3, // the hash library cannot be found or bound
};

// The status of a run's outcome, and of the error that ends a command or the program.
ExitStatus ExitStatusFor(RunOutcome outcome);
ExitStatus ExitStatusFor(const std::exception& error);

// As the process returns it.
inline int ProcessStatus(ExitStatus status) {
    return static_cast<int>(status);
}

} // namespace gritwheel::cli
