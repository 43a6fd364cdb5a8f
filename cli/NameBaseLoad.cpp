#include "NameBaseLoad.h"

#include "ErrorReport.h"
#include "namebase/ListFile.h"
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
    NameBase base;
    LoadNameBase(base, lists.First, RoutineOf(library), [] {});
    if (!lists.More.empty()) {
        // One list after the other: a hash's first line, and so the earlier list, wins.
        std::vector<std::string> lines;
        for (const std::string_view listed : base.Lines) {
            lines.emplace_back(listed);
        }
        for (const std::string& more : lists.More) {
            for (const std::string_view listed : ReadListFile(more)) {
                lines.emplace_back(listed);
            }
        }
        base.Lines = NameList(lines);
        base.Keys = BuildHashKeys(base.Lines, RoutineOf(library), [] {});
    }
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
