#pragma once

#include "CommandLine.h"
#include "StandardOutput.h"
#include "hashlib/HashLibrary.h"
#include "namebase/NameBase.h"
#include "xpac/UnpackRun.h"

namespace gritwheel::cli {

// The exit status as for the other commands: 0 done, 1 an archive was rejected, a run failed,
// a list or --from file cannot be read or the list cannot be written.
int RunUnknown(const CommandLine& line, const HashLibrary& library, StandardOutput& out);
int RunDiscover(const CommandLine& line, const HashLibrary& library, StandardOutput& out);

// names --merge: adds the lines of the other lists that the base's list lacks, reporting each
// conflict (a line whose hash the list, or an earlier line taken, has).
int RunMerge(const CommandLine& line, const HashLibrary& library, const NameBase& base,
             StandardOutput& out);

// The extension rule of unpack --typed-unknowns, or none without it.
UnknownExtension UnknownExtensionFor(const CommandLine& line);

} // namespace gritwheel::cli
