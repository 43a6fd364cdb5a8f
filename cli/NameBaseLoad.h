#pragma once

#include "CommandLine.h"
#include "hashlib/HashLibrary.h"
#include "namebase/NameBase.h"

#include <string>

namespace gritwheel::cli {

// The list a command reads: the one given with --names, or the one beside the program.
std::string ListPath(const CommandLine& line);
// The library's routine as the name base and the search call it.
HashRoutine RoutineOf(const HashLibrary& library);
// The base the list gives. Raises CannotOpenFile and the stream errors.
NameBase LoadBase(const CommandLine& line, const HashLibrary& library);
// The base for reading archives: a list given with --names must be read, as LoadBase does; one
// beside the program that cannot be read is reported, and the base stays empty.
NameBase LoadBaseForArchives(const CommandLine& line, const HashLibrary& library);

} // namespace gritwheel::cli
