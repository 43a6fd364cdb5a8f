#include "ListMerge.h"

#include "ListAppend.h"

namespace gritwheel {

ListMerger::ListMerger(const NameList& lines, const HashKeys& keys, HashRoutine hash)
    : lines_(lines), keys_(keys), hash_(std::move(hash)), listed_(lines.begin(), lines.end()) {}

MergeChoice ListMerger::ChooseFrom(const NameList& other) {
    MergeChoice choice;
    for (const std::string_view line : other) {
        if (line.empty()) {
            continue;
        }
        if (listed_.contains(line)) {
            ++choice.AlreadyThere;
            continue;
        }
        std::string name(line);
        const PathHash hash = hash_(HashedText(name));
        if (const std::optional<std::size_t> held = keys_.FirstLine(hash)) {
            choice.Conflicts.push_back({hash, name, std::string(lines_[*held])});
            continue;
        }
        if (const auto held = taken_.find(hash); held != taken_.end()) {
            // A line an earlier list gave is there by now.
            if (held->second == name) {
                ++choice.AlreadyThere;
            } else {
                choice.Conflicts.push_back({hash, name, held->second});
            }
            continue;
        }
        taken_.emplace(hash, name);
        choice.Names.push_back(std::move(name));
    }
    return choice;
}

MergeOutcome AddMergedLines(const std::string& listPath, const std::vector<std::string>& names,
                            const HashRoutine& hash) {
    MergeOutcome outcome;
    if (names.empty()) {
        return outcome;
    }
    outcome.Added = AppendChosenLinesToList(listPath, false, [&](const NameList& lines) {
        const HashKeys keys = BuildHashKeys(lines, hash, [] {});
        ListMerger merger(lines, keys, hash);
        MergeChoice choice = merger.ChooseFrom(NameList(names));
        outcome.AlreadyThere = choice.AlreadyThere;
        outcome.Conflicts = std::move(choice.Conflicts);
        return std::move(choice.Names);
    });
    return outcome;
}

} // namespace gritwheel
