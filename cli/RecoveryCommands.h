#pragma once

#include "CommandLine.h"
#include "ExitStatus.h"
#include "StandardOutput.h"
#include "hashlib/HashLibrary.h"
#include "namebase/NameBase.h"

#include <string>
#include <vector>

namespace gritwheel::cli {

// As the other commands: Failed when an archive was rejected, a run failed, a --from file cannot
// be read or the list cannot be written; a list that cannot be read goes on to the caller.
ExitStatus RunUnknown(const CommandLine& line, const HashLibrary& library, StandardOutput& out);
ExitStatus RunDiscover(const CommandLine& line, const HashLibrary& library, StandardOutput& out);

// names --merge: adds to the list at `listPath` the lines of the `others` that the base's list
// lacks, reporting each conflict (a line whose hash the list, or an earlier line taken, has).
ExitStatus Merge(const std::vector<std::string>& others, const std::string& listPath,
                 const HashLibrary& library, const NameBase& base, StandardOutput& out);

} // namespace gritwheel::cli
