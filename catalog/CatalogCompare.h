#pragma once

#include "ArchiveCatalog.h"
#include "diff/ArchiveDiff.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace gritwheel {

// What a row is against an older archive: added (the older one lacks its entry), changed (it
// holds it with other bytes), or neither.
enum class RowMark : std::uint8_t { None, Added, Changed };

struct CompareMarks {
    std::vector<RowMark> Marks; // by row
    // The whole diff as `xpac diff` counts it, the removed entries included.
    DiffSummary Summary;
};

// The catalog's rows marked against an older archive or a saved listing (`list --format json
// --digest`), by the diff library's answer as `xpac diff` gives it. Raises what DiffArchives
// raises.
CompareMarks CompareWith(const ArchiveCatalog& catalog, const std::string& olderPath);

// The rows among `rows` that are marked added or changed, in their order.
std::vector<CatalogRow> MarkedRows(const CompareMarks& marks, std::span<const CatalogRow> rows);

} // namespace gritwheel
