#include "CatalogCompare.h"

#include "diff/ArchivePairDiff.h"

#include <algorithm>

namespace gritwheel {

CompareMarks CompareWith(const ArchiveCatalog& catalog, const std::string& olderPath) {
    const NewEntryStatuses found = StatusesOfNewEntries(olderPath, catalog.Path(), catalog.Base());
    CompareMarks marks;
    marks.Summary = found.Summary;
    marks.Marks.assign(catalog.RowCount(), RowMark::None);
    // A table cut short has fewer rows than the diff reads entries: those beyond are not shown.
    const std::size_t shown = std::min<std::size_t>(found.Statuses.size(), catalog.RowCount());
    for (std::size_t row = 0; row < shown; ++row) {
        if (found.Statuses[row] == DiffStatus::Added) {
            marks.Marks[row] = RowMark::Added;
        } else if (found.Statuses[row] == DiffStatus::Changed) {
            marks.Marks[row] = RowMark::Changed;
        }
    }
    return marks;
}

std::vector<CatalogRow> MarkedRows(const CompareMarks& marks, std::span<const CatalogRow> rows) {
    std::vector<CatalogRow> marked;
    for (const CatalogRow row : rows) {
        if (row < marks.Marks.size() && marks.Marks[row] != RowMark::None) {
            marked.push_back(row);
        }
    }
    return marked;
}

} // namespace gritwheel
