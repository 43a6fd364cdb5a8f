/*
 * Groups the distinct texts by hash in an ordered map and returns the groups of two or more. The
 * results are views into the list's own bytes, so the list must outlive them.
 */
#include "Collisions.h"

#include <algorithm>
#include <map>

namespace gritwheel {

std::vector<HashCollision> FindCollisions(const NameList& lines, const HashRoutine& hash) {
    std::map<PathHash, std::vector<std::string_view>> byHash;
    for (const std::string_view text : lines) {
        auto& same = byHash[hash(HashedText(text))];
        if (std::find(same.begin(), same.end(), text) == same.end()) {
            same.push_back(text);
        }
    }
    std::vector<HashCollision> collisions;
    for (auto& [value, same] : byHash) {
        if (same.size() >= 2) {
            collisions.push_back({value, std::move(same)});
        }
    }
    return collisions;
}

} // namespace gritwheel
