#pragma once

#include "CommandLine.h"
#include "StandardOutput.h"
#include "hashlib/HashLibrary.h"
#include "namebase/NameBase.h"

#include <optional>
#include <string>

namespace gritwheel::cli {

// Each returns the exit status: 0 done, 1 an archive was rejected, a run failed or the list given
// with --names cannot be read. A failure to write `out` goes on as StandardOutputError.
int RunUnpack(const CommandLine& line, const HashLibrary& library, StandardOutput& out);
int RunList(const CommandLine& line, const HashLibrary& library, StandardOutput& out);
int RunHash(const CommandLine& line, const HashLibrary& library, StandardOutput& out);
int RunNames(const CommandLine& line, const HashLibrary& library, StandardOutput& out);

// The list a command reads: the one given with --names, or the one beside the program.
std::string ListPath(const CommandLine& line);
// The library's routine as the name base and the search call it.
HashRoutine RoutineOf(const HashLibrary& library);
// The base for reading archives; nothing when a list given with --names cannot be read (the
// error is printed then). A missing list beside the program gives an empty base.
std::optional<NameBase> LoadBaseForArchives(const CommandLine& line, const HashLibrary& library);

} // namespace gritwheel::cli
