#include "CatalogRowsText.h"

#include "diff/ListRows.h"

namespace gritwheel {

std::string RowsAsTsv(const ArchiveCatalog& catalog, std::span<const CatalogRow> rows) {
    const RowKind kind = ListRowKind(false);
    std::string text = TsvHeading(kind);
    std::string room;
    for (const CatalogRow row : rows) {
        const auto cells = ListCells(catalog.NameIn(row, room), catalog.Entry(row));
        text += TsvRow(kind, std::span<const Cell>(cells.data(), kListDigest));
    }
    return text;
}

} // namespace gritwheel
