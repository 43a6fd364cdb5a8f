#pragma once

#include "ArchiveCatalog.h"
#include "xpac/EntrySelection.h"
#include "xpac/UnpackRun.h"

#include <span>
#include <string>

namespace gritwheel {

// The run's selection that takes exactly these rows' entries.
EntrySelection SelectionOf(const ArchiveCatalog& catalog, std::span<const CatalogRow> rows);

// Unpacks exactly the rows' entries below `outputFolder`, each at its path under the output
// root, through the same run as any other (its writers, texts and safety rules; `options`'
// selection is replaced). The other entries are told to the sink as skipped; their bytes are
// not read.
RunOutcome UnpackRows(const ArchiveCatalog& catalog, std::span<const CatalogRow> rows,
                      const std::string& outputFolder, UnpackSink& sink,
                      UnpackOptions options = {});

} // namespace gritwheel
