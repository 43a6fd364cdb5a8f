#include "NameBaseLoad.h"

#include "ErrorReport.h"
#include "platform/FileErrors.h"
#include "platform/PathParts.h"
#include "platform/ProgramFolder.h"

namespace gritwheel::cli {

std::string ListPath(const CommandLine& line) {
    return line.NamesPath.empty() ? ListFilePathIn(ProgramFolder()) : AbsolutePath(line.NamesPath);
}

HashRoutine RoutineOf(const HashLibrary& library) {
    return [&library](const std::string& text) { return library.Hash(text); };
}

NameBase LoadBase(const CommandLine& line, const HashLibrary& library) {
    std::vector<std::string> paths{ListPath(line)};
    for (const std::string& more : line.MoreNamesPaths) {
        paths.push_back(AbsolutePath(more));
    }
    NameBase base;
    LoadNameLists(base, paths, RoutineOf(library), [] {});
    return base;
}

// As in the desktop program, whose list beside it may be missing: every entry is unknown then.
NameBase LoadBaseForArchives(const CommandLine& line, const HashLibrary& library) {
    try {
        return LoadBase(line, library);
    } catch (const FileError& error) {
        if (!line.NamesPath.empty()) {
            throw;
        }
        PrintError(error.what());
    }
    return NameBase();
}

} // namespace gritwheel::cli
