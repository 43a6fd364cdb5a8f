#include "NameBaseLoad.h"

#include "ErrorReport.h"
#include "namebase/ListFile.h"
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
    NameBase base;
    LoadNameBase(base, ListPath(line), RoutineOf(library), [] {});
    if (!line.MoreNamesPaths.empty()) {
        // One list after the other: a hash's first line, and so the earlier list, wins.
        std::vector<std::string> lines;
        for (const std::string_view listed : base.Lines) {
            lines.emplace_back(listed);
        }
        for (const std::string& more : line.MoreNamesPaths) {
            for (const std::string_view listed : ReadListFile(AbsolutePath(more))) {
                lines.emplace_back(listed);
            }
        }
        base.Lines = NameList(lines);
        base.Keys = BuildHashKeys(base.Lines, RoutineOf(library), [] {});
    }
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
