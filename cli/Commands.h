#pragma once

#include "CommandLine.h"
#include "ExitStatus.h"
#include "StandardOutput.h"
#include "hashlib/HashLibrary.h"

namespace gritwheel::cli {

// Each ends Failed when an archive was rejected, a run failed or the list given with --names
// cannot be read. A failure to write `out` goes on as StandardOutputError.
ExitStatus RunUnpack(const CommandLine& line, const HashLibrary& library, StandardOutput& out);
ExitStatus RunList(const CommandLine& line, const HashLibrary& library, StandardOutput& out);
ExitStatus RunHash(const CommandLine& line, const HashLibrary& library, StandardOutput& out);
ExitStatus RunNames(const CommandLine& line, const HashLibrary& library, StandardOutput& out);

} // namespace gritwheel::cli
