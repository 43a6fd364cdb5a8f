#include "CatalogSelection.h"

namespace gritwheel {

EntrySelection SelectionOf(const ArchiveCatalog& catalog, std::span<const CatalogRow> rows) {
    EntrySelection selection;
    selection.Picked.emplace(catalog.RowCount(), false);
    for (const CatalogRow row : rows) {
        (*selection.Picked)[row] = true;
    }
    return selection;
}

RunOutcome UnpackRows(const ArchiveCatalog& catalog, std::span<const CatalogRow> rows,
                      const std::string& outputFolder, UnpackSink& sink, UnpackOptions options) {
    options.Selection = SelectionOf(catalog, rows);
    return UnpackArchiveInto(catalog.Path(), outputFolder, catalog.Base(), sink, options);
}

} // namespace gritwheel
