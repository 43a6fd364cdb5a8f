#pragma once

#include "CommandLine.h"
#include "ExitStatus.h"
#include "StandardOutput.h"
#include "hashlib/HashLibrary.h"

namespace gritwheel::cli {

// Each ends Failed when an archive was rejected or its run failed, and goes on to the next one.
// What ends the command before its work (a list given with --names that cannot be read, a
// missing --output folder) goes on to the caller, as a failure to write `out` does.
ExitStatus RunUnpack(const CommandLine& line, const HashLibrary& library, StandardOutput& out);
ExitStatus RunList(const CommandLine& line, const HashLibrary& library, StandardOutput& out);
ExitStatus RunHash(const CommandLine& line, const HashLibrary& library, StandardOutput& out);
ExitStatus RunNames(const CommandLine& line, const HashLibrary& library, StandardOutput& out);

} // namespace gritwheel::cli
