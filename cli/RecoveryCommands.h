#pragma once

#include "CommandLine.h"
#include "StandardOutput.h"
#include "hashlib/HashLibrary.h"
#include "xpac/UnpackRun.h"

namespace gritwheel::cli {

// The exit status as for the other commands: 0 done, 1 an archive was rejected, a run failed,
// a list or --from file cannot be read or the list cannot be written.
int RunUnknown(const CommandLine& line, const HashLibrary& library, StandardOutput& out);
int RunDiscover(const CommandLine& line, const HashLibrary& library, StandardOutput& out);

// The extension rule of unpack --typed-unknowns, or none without it.
UnknownExtension UnknownExtensionFor(const CommandLine& line);

} // namespace gritwheel::cli
