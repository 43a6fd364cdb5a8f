#pragma once

#include "ArchiveCatalog.h"

#include <span>
#include <string_view>

namespace gritwheel {

// The entry list's columns, in the window's order.
enum class CatalogColumn { Name, Hash, Offset, ZSize, Size, Type };

// The column's heading.
std::string_view ColumnName(CatalogColumn column);

// Sorts the rows by the column, keeping the order of rows it holds equal (so sorting by one
// column and then another orders by the second, then the first). Names compare byte by byte;
// a row without a type comes before every type, the types in their listed order.
void SortRows(const ArchiveCatalog& catalog, std::span<CatalogRow> rows, CatalogColumn column,
              bool descending);

} // namespace gritwheel
