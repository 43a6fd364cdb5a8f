#pragma once

#include "ArchiveCatalog.h"

#include <span>
#include <string>

namespace gritwheel {

// The rows as `list --format tsv` writes them: its heading line, then a line a row in the
// given order.
std::string RowsAsTsv(const ArchiveCatalog& catalog, std::span<const CatalogRow> rows);

} // namespace gritwheel
