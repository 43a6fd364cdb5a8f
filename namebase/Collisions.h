#pragma once

#include "NameBase.h"

#include <string_view>
#include <vector>

namespace gritwheel {

// A hash that two or more different lines of a list share.
struct HashCollision {
    PathHash Hash = 0;
    // Each distinct line once, in line order.
    std::vector<std::string_view> Lines;
};

// Every collision among all the lines of `lines` (the last one included), in rising order of
// the hash; only the first line of each hash can be reached by a lookup.
std::vector<HashCollision> FindCollisions(const NameList& lines, const HashRoutine& hash);

} // namespace gritwheel
