#pragma once

#include "hashlib/HashLibrary.h"
#include "namebase/NameBase.h"

#include <string>
#include <vector>

namespace gritwheel::cli {

// The name lists a command reads, every path absolute.
struct NameLists {
    // The first --names, or the list beside the program without one; --append and --merge add
    // to it.
    std::string First;
    // Given with --names: it must be read. The list beside the program may be missing.
    bool FirstGiven = false;
    // --names given again, read after the first.
    std::vector<std::string> More;
};

// The path a list given on the command line is read by: "-" is standard input.
std::string ListPathOf(const std::string& given);
// The lists of `given` (the first --names, empty for none) and `more`.
NameLists NameListsOf(const std::string& given, const std::vector<std::string>& more);
// The library's routine as the name base and the search call it.
HashRoutine RoutineOf(const HashLibrary& library);
// The base the lists give. Raises CannotOpenFile and the stream errors.
NameBase LoadBase(const NameLists& lists, const HashLibrary& library);
// The base for reading archives: a list given with --names must be read, as LoadBase does; one
// beside the program that cannot be read is reported, and the base stays empty.
NameBase LoadBaseForArchives(const NameLists& lists, const HashLibrary& library);

} // namespace gritwheel::cli
