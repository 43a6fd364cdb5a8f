#include "NameBaseLoad.h"

#include "ErrorReport.h"
#include "UsageError.h"
#include "platform/FileErrors.h"
#include "platform/PathParts.h"
#include "platform/ProgramFolder.h"

namespace gritwheel::cli {

std::string ListPathOf(const std::string& given) {
    if (given != "-") {
        return AbsolutePath(given);
    }
#ifdef _WIN32
    // A pipe has no path there that a file can be opened by.
    throw UsageError("\"-\" (standard input) is not taken for a list on Windows; give its path");
#else
    // Read to its end as any pipe or FIFO given by its path is.
    return "/dev/stdin";
#endif
}

NameLists NameListsOf(const std::string& given, const std::vector<std::string>& more) {
    NameLists lists;
    lists.FirstGiven = !given.empty();
    lists.First = lists.FirstGiven ? ListPathOf(given) : ListFilePathIn(ProgramFolder());
    for (const std::string& path : more) {
        lists.More.push_back(ListPathOf(path));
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
