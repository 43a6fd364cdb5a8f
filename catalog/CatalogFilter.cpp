#include "CatalogFilter.h"

#include "namebase/NamePattern.h"
#include "platform/AsciiText.h"

#include <algorithm>
#include <functional>

namespace gritwheel {

namespace {
// Finds a word in names, ASCII letters in either case when asked.
class WordFinder {
public:
    WordFinder(std::string_view word, bool ignoreCase)
        : word_(ignoreCase ? AsciiLowered(std::string(word)) : std::string(word)),
          ignoreCase_(ignoreCase), searcher_(word_.begin(), word_.end()) {}

    bool FoundIn(std::string_view name, std::string& room) const {
        if (ignoreCase_) {
            room.assign(name);
            std::transform(room.begin(), room.end(), room.begin(), AsciiLower);
            name = room;
        }
        return std::search(name.begin(), name.end(), searcher_) != name.end();
    }

private:
    std::string word_;
    bool ignoreCase_;
    std::boyer_moore_horspool_searcher<std::string::const_iterator> searcher_;
};
} // namespace

bool IsPatternText(std::string_view text) {
    return text.find_first_of("*?[") != std::string_view::npos;
}

FilterOutcome FilterRows(const ArchiveCatalog& catalog, std::span<const CatalogRow> rows,
                         const CatalogFilter& filter) {
    FilterOutcome outcome;
    std::optional<NamePattern> pattern;
    std::optional<WordFinder> word;
    if (IsPatternText(filter.Text)) {
        try {
            pattern.emplace(filter.Text, filter.IgnoreCase);
        } catch (const PatternTooLong& error) {
            // Shown beside the box while the user types; nothing is filtered by it.
            outcome.Error = error.what();
            return outcome;
        }
    } else if (!filter.Text.empty()) {
        word.emplace(filter.Text, filter.IgnoreCase);
    }
    std::string nameRoom;
    std::string foldRoom;
    for (const CatalogRow row : rows) {
        if (filter.UnknownOnly && !catalog.Unknown(row)) {
            continue;
        }
        if (filter.Type && catalog.Type(row) != filter.Type) {
            continue;
        }
        if (pattern || word) {
            const std::string_view name = catalog.NameIn(row, nameRoom);
            if (pattern ? !pattern->Matches(name) : !word->FoundIn(name, foldRoom)) {
                continue;
            }
        }
        outcome.Rows.push_back(row);
    }
    return outcome;
}

RowsTotal TotalOf(const ArchiveCatalog& catalog, std::span<const CatalogRow> rows) {
    RowsTotal total;
    total.Entries = static_cast<std::uint32_t>(rows.size());
    for (const CatalogRow row : rows) {
        total.Bytes += catalog.Size(row);
    }
    return total;
}

} // namespace gritwheel
