#pragma once

#include "namebase/NameBase.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace gritwheel {

// A line of another list whose hash a line of this one (or one taken before) already has.
struct MergeConflict {
    PathHash Hash = 0;
    std::string Name;
    std::string Holder; // the line that has the hash
};

struct MergeChoice {
    std::vector<std::string> Names; // to add, in the other list's order
    std::size_t AlreadyThere = 0;
    std::vector<MergeConflict> Conflicts;
};

// Takes the lines other lists have that the base lacks, list by list: each non-empty line once,
// none the base or an earlier list has, none whose hash a line of either has.
class ListMerger {
public:
    // The lines of the list that is written and their keys, which outlive the merger.
    ListMerger(const NameList& lines, const HashKeys& keys, HashRoutine hash);

    MergeChoice ChooseFrom(const NameList& other);

private:
    const NameList& lines_;
    const HashKeys& keys_;
    HashRoutine hash_;
    std::unordered_set<std::string_view> listed_;
    std::unordered_map<PathHash, std::string> taken_;
};

// What adding the merged names did, as the list stood under its lock.
struct MergeOutcome {
    std::size_t Added = 0;
    std::size_t AlreadyThere = 0;         // lines of the list by then
    std::vector<MergeConflict> Conflicts; // their hash a line of the list had by then
};

// Adds names a merge took to the end of the list (as AppendLinesToList does), checking each
// again under the list's lock against the lines the list holds then: another merge may have
// added the same line, or another line of its hash, since the list was read.
MergeOutcome AddMergedLines(const std::string& listPath, const std::vector<std::string>& names,
                            const HashRoutine& hash);

} // namespace gritwheel
