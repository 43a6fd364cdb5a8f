#pragma once

#include "CommandLine.h"
#include "ExitStatus.h"
#include "StandardOutput.h"
#include "hashlib/HashLibrary.h"

namespace gritwheel::cli {

// As the other commands: Failed when an archive was rejected, a run failed, a list or --from
// file cannot be read or the list cannot be written.
ExitStatus RunUnknown(const CommandLine& line, const HashLibrary& library, StandardOutput& out);
ExitStatus RunDiscover(const CommandLine& line, const HashLibrary& library, StandardOutput& out);

} // namespace gritwheel::cli
