#include "EntrySelection.h"

#include <algorithm>

namespace gritwheel {

namespace {
std::vector<NamePattern> PatternsOf(const std::vector<std::string>& texts, bool ignoreCase) {
    std::vector<NamePattern> patterns;
    patterns.reserve(texts.size());
    for (const std::string& text : texts) {
        patterns.emplace_back(text, ignoreCase);
    }
    return patterns;
}

bool AnyMatches(const std::vector<NamePattern>& patterns, std::string_view name) {
    return std::any_of(patterns.begin(), patterns.end(),
                       [&](const NamePattern& pattern) { return pattern.Matches(name); });
}
} // namespace

bool EntrySelection::LeavesOut() const {
    return !Only.empty() || !Exclude.empty() || UnknownOnly || !Types.empty() ||
           Changed.has_value() || Picked.has_value();
}

SelectionRule::SelectionRule(const EntrySelection& selection)
    : selection_(selection), only_(PatternsOf(selection.Only, selection.IgnoreCase)),
      exclude_(PatternsOf(selection.Exclude, selection.IgnoreCase)) {}

bool SelectionRule::LeavesOutByIndex(std::uint32_t index) const {
    const auto leftOut = [index](const std::optional<std::vector<bool>>& set) {
        return set && (index == 0 || index > set->size() || !(*set)[index - 1]);
    };
    return leftOut(selection_.Changed) || leftOut(selection_.Picked);
}

bool SelectionRule::Takes(std::uint32_t index, std::string_view name, bool known,
                          const XpacEntry& entry, const InputFile& archive) const {
    const EntrySelection& s = selection_;
    if (s.UnknownOnly && known) {
        return false;
    }
    if (LeavesOutByIndex(index)) {
        return false;
    }
    if (!only_.empty() && !AnyMatches(only_, name)) {
        return false;
    }
    if (AnyMatches(exclude_, name)) {
        return false;
    }
    // Last: it reads the entry's bytes.
    if (!s.Types.empty()) {
        const EntryType type = SniffEntryType(archive, entry);
        return std::find(s.Types.begin(), s.Types.end(), type) != s.Types.end();
    }
    return true;
}

} // namespace gritwheel
