#include "NameBaseLoad.h"

#include "ErrorReport.h"
#include "platform/FileErrors.h"
#include "platform/PathParts.h"
#include "platform/ProgramFolder.h"

namespace gritwheel::cli {

NameLists NameListsOf(const std::string& given, const std::vector<std::string>& more) {
    NameLists lists;
    lists.FirstGiven = !given.empty();
    lists.First = lists.FirstGiven ? AbsolutePath(given) : ListFilePathIn(ProgramFolder());
    for (const std::string& path : more) {
        lists.More.push_back(AbsolutePath(path));
    }
    return lists;
}

HashRoutine RoutineOf(const HashLibrary& library) {
    return [&library](const std::string& text) { return library.Hash(text); };
}

NameBase LoadBase(const NameLists& lists, const HashLibrary& library) {
    std::vector<std::string> paths{lists.First};
    paths.insert(paths.end(), lists.More.begin(), lists.More.end());
    NameBase base;
    LoadNameLists(base, paths, RoutineOf(library), [] {});
    return base;
}

// As in the desktop program, whose list beside it may be missing: every entry is unknown then.
NameBase LoadBaseForArchives(const NameLists& lists, const HashLibrary& library) {
    try {
        return LoadBase(lists, library);
    } catch (const FileError& error) {
        if (lists.FirstGiven) {
            throw;
        }
        PrintError(error.what());
    }
    return NameBase();
}

} // namespace gritwheel::cli
