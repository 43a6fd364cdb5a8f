#pragma once

#include "ArchiveCatalog.h"

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace gritwheel {

// What the filter box and its toggles ask for. A text with a pattern byte ("*", "?" or "[")
// is a pattern as the companion's --only reads it, over the whole name; any other text is a
// word found anywhere in the name. Empty takes every row.
struct CatalogFilter {
    std::string Text;
    bool IgnoreCase = false;
    bool UnknownOnly = false;
    std::optional<EntryType> Type;
};

struct FilterOutcome {
    std::vector<CatalogRow> Rows; // those of the given rows it takes, in their order
    std::string Error;            // the pattern's own text when it cannot be read; no rows then
};

// Whether the text is read as a pattern rather than as a word.
bool IsPatternText(std::string_view text);

// The rows among `rows` that the filter takes. Never raises for a pattern the user is still
// typing: its error comes back as text.
FilterOutcome FilterRows(const ArchiveCatalog& catalog, std::span<const CatalogRow> rows,
                         const CatalogFilter& filter);

// The rows' entries and their sizes together, for "N of M entries, S bytes".
struct RowsTotal {
    std::uint32_t Entries = 0;
    std::uint64_t Bytes = 0;
};
RowsTotal TotalOf(const ArchiveCatalog& catalog, std::span<const CatalogRow> rows);

} // namespace gritwheel
