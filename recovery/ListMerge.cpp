/*
 * Picks from other lists the lines that add a new hash to the base, testing each by text first and
 * by hash second, and remembers what it took so that later calls see it.
 */
#include "ListMerge.h"

namespace gritwheel {

ListMerger::ListMerger(const NameBase& base, HashRoutine hash)
    : base_(base), hash_(std::move(hash)) {
    for (const std::string_view line : base.Lines) {
        listed_.emplace(line);
    }
}

MergeChoice ListMerger::Take(const NameList& other) {
    MergeChoice choice;
    for (const std::string_view line : other) {
        if (line.empty()) {
            continue;
        }
        std::string name(line);
        if (listed_.contains(name)) {
            ++choice.AlreadyThere;
            continue;
        }
        const PathHash hash = hash_(HashedText(name));
        if (const std::optional<std::size_t> held = base_.Keys.FirstLine(hash)) {
            choice.Conflicts.push_back({hash, name, std::string(base_.Lines[*held])});
            continue;
        }
        if (const auto held = taken_.find(hash); held != taken_.end()) {
            choice.Conflicts.push_back({hash, name, held->second});
            continue;
        }
        // Both records are filled before the move, after which name can no longer be read. The
        // same line met again counts as already there, not as a conflict.
        taken_.emplace(hash, name);
        listed_.insert(name);
        choice.Names.push_back(std::move(name));
    }
    return choice;
}

} // namespace gritwheel
