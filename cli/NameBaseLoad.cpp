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

std::optional<NameBase> LoadBase(const CommandLine& line, const HashLibrary& library) {
    NameBase base;
    try {
        LoadNameBase(base, ListPath(line), RoutineOf(library), [] {});
    } catch (const FileError& error) {
        PrintError(error.what());
        return std::nullopt;
    }
    return base;
}

// A list given with --names must be read; the one beside the program may be missing, as in the
// desktop program: reported, and the base stays empty.
std::optional<NameBase> LoadBaseForArchives(const CommandLine& line, const HashLibrary& library) {
    std::optional<NameBase> base = LoadBase(line, library);
    if (!base && line.NamesPath.empty()) {
        base.emplace();
    }
    return base;
}

} // namespace gritwheel::cli
