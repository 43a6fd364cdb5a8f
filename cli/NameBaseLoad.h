#pragma once

#include "CommandLine.h"
#include "hashlib/HashLibrary.h"
#include "namebase/NameBase.h"

#include <optional>
#include <string>

namespace gritwheel::cli {

// The list a command reads: the one given with --names, or the one beside the program.
std::string ListPath(const CommandLine& line);
// The library's routine as the name base and the search call it.
HashRoutine RoutineOf(const HashLibrary& library);
// The base the list gives; nothing when it cannot be read (the error is printed then).
std::optional<NameBase> LoadBase(const CommandLine& line, const HashLibrary& library);
// The base for reading archives; nothing when a list given with --names cannot be read (the
// error is printed then). A missing list beside the program gives an empty base.
std::optional<NameBase> LoadBaseForArchives(const CommandLine& line, const HashLibrary& library);

} // namespace gritwheel::cli
