#pragma once

#include "namebase/NameBase.h"

#include <string>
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
    ListMerger(const NameBase& base, HashRoutine hash);

    MergeChoice Take(const NameList& other);

private:
    const NameBase& base_;
    HashRoutine hash_;
    std::unordered_set<std::string> listed_;
    std::unordered_map<PathHash, std::string> taken_;
};

} // namespace gritwheel
