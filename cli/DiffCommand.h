#pragma once

#include "CommandLine.h"
#include "ExitStatus.h"
#include "StandardOutput.h"
#include "hashlib/HashLibrary.h"

namespace gritwheel::cli {

// Ends Completed when the archives hold the same entries, Differ when they do not; an archive
// that cannot be read or is rejected goes on to the caller.
ExitStatus RunDiff(const CommandLine& line, const HashLibrary& library, StandardOutput& out);

} // namespace gritwheel::cli
