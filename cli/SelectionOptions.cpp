#include "SelectionOptions.h"

#include "diff/ArchivePairDiff.h"
#include "namebase/NamePattern.h"
#include "recovery/EntryType.h"

#include <algorithm>
#include <memory>
#include <optional>

namespace gritwheel::cli {

namespace {
bool SameIgnoringCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

std::optional<EntryType> TypeNamed(const std::string& name) {
    for (int t = 0; t < static_cast<int>(EntryType::Unknown); ++t) {
        const auto type = static_cast<EntryType>(t);
        if (SameIgnoringCase(TypeName(type), name)) {
            return type;
        }
    }
    return std::nullopt;
}

std::vector<NamePattern> PatternsOf(const std::vector<std::string>& texts, bool ignoreCase) {
    std::vector<NamePattern> patterns;
    for (const std::string& text : texts) {
        patterns.emplace_back(text, ignoreCase);
    }
    return patterns;
}

bool AnyMatches(const std::vector<NamePattern>& patterns, const std::string& name) {
    return std::any_of(patterns.begin(), patterns.end(),
                       [&](const NamePattern& pattern) { return pattern.Matches(name); });
}

// What one archive's selection holds; shared by the copies of the predicate.
struct Selection {
    std::vector<NamePattern> Only;
    std::vector<NamePattern> Exclude;
    bool UnknownOnly = false;
    std::vector<EntryType> Types;
    std::optional<std::vector<bool>> Changed; // by the archive's entry index - 1
};
} // namespace

bool SelectsEntries(const CommandLine& line) {
    return !line.Only.empty() || !line.Exclude.empty() || line.UnknownOnly || !line.Types.empty() ||
           line.ChangedSince.has_value();
}

void CheckTypeName(const std::string& name) {
    if (!TypeNamed(name)) {
        std::string known;
        for (int t = 0; t < static_cast<int>(EntryType::Unknown); ++t) {
            known +=
                std::string(t == 0 ? "" : ", ") + std::string(TypeName(static_cast<EntryType>(t)));
        }
        throw UsageError("unknown type \"" + name + "\" (" + known + ")");
    }
}

EntrySelection SelectionFor(const CommandLine& line, const std::string& archive,
                            const NameBase& base) {
    if (!SelectsEntries(line)) {
        return {};
    }
    auto selection = std::make_shared<Selection>();
    selection->Only = PatternsOf(line.Only, line.IgnoreCase);
    selection->Exclude = PatternsOf(line.Exclude, line.IgnoreCase);
    selection->UnknownOnly = line.UnknownOnly;
    for (const std::string& name : line.Types) {
        selection->Types.push_back(*TypeNamed(name));
    }
    if (line.ChangedSince) {
        selection->Changed = AddedOrChanged(*line.ChangedSince, archive, base);
    }
    return [selection](const EntryReport& entry, const InputFile& file) {
        const Selection& s = *selection;
        if (s.UnknownOnly && entry.Known) {
            return false;
        }
        if (s.Changed && (entry.Index > s.Changed->size() || !(*s.Changed)[entry.Index - 1])) {
            return false;
        }
        if (!s.Only.empty() && !AnyMatches(s.Only, entry.Name)) {
            return false;
        }
        if (AnyMatches(s.Exclude, entry.Name)) {
            return false;
        }
        // Last: it reads the entry's bytes.
        if (!s.Types.empty()) {
            const EntryType type = SniffEntryType(file, entry.Entry);
            return std::find(s.Types.begin(), s.Types.end(), type) != s.Types.end();
        }
        return true;
    };
}

} // namespace gritwheel::cli
