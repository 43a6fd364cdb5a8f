#pragma once

#include "CommandLine.h"
#include "ExitStatus.h"
#include "NameBaseLoad.h"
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

// names --merge: adds to the first of `lists` the lines of the `others` that it lacks, reporting
// each conflict (a line whose hash the list, or an earlier line taken, has) and which later list
// of `lists` holds a line that is added. Lists that cannot be read go on to the caller.
ExitStatus Merge(const std::vector<std::string>& others, const NameLists& lists,
                 const HashLibrary& library, StandardOutput& out);

} // namespace gritwheel::cli
