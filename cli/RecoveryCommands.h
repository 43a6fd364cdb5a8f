#pragma once

#include "CommandLine.h"
#include "ExitStatus.h"
#include "StandardOutput.h"
#include "hashlib/HashLibrary.h"
#include "namebase/NameBase.h"

namespace gritwheel::cli {

// As the other commands: Failed when an archive was rejected, a run failed, a --from file cannot
// be read or the list cannot be written; a list that cannot be read goes on to the caller.
ExitStatus RunUnknown(const CommandLine& line, const HashLibrary& library, StandardOutput& out);
ExitStatus RunDiscover(const CommandLine& line, const HashLibrary& library, StandardOutput& out);

// names --merge: adds the lines of the other lists that the first --names list lacks, reporting
// each conflict (a line whose hash the list, or an earlier line taken, has) and which later
// --names list holds a line that is added. Lists that cannot be read go on to the caller.
ExitStatus RunMerge(const CommandLine& line, const HashLibrary& library, StandardOutput& out);

} // namespace gritwheel::cli
