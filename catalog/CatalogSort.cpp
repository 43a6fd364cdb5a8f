#include "CatalogSort.h"

#include <algorithm>
#include <string>

namespace gritwheel {

namespace {
// Orders rows by a number each row gives, keeping the order of equals.
template <typename Key>
void SortByKey(std::span<CatalogRow> rows, bool descending, const Key& key) {
    if (descending) {
        std::stable_sort(rows.begin(), rows.end(),
                         [&](CatalogRow a, CatalogRow b) { return key(b) < key(a); });
    } else {
        std::stable_sort(rows.begin(), rows.end(),
                         [&](CatalogRow a, CatalogRow b) { return key(a) < key(b); });
    }
}
} // namespace

std::string_view ColumnName(CatalogColumn column) {
    switch (column) {
    case CatalogColumn::Name:
        return "Name";
    case CatalogColumn::Hash:
        return "Hash";
    case CatalogColumn::Offset:
        return "Offset";
    case CatalogColumn::ZSize:
        return "ZSize";
    case CatalogColumn::Size:
        return "Size";
    case CatalogColumn::Type:
        return "Type";
    }
    return {};
}

void SortRows(const ArchiveCatalog& catalog, std::span<CatalogRow> rows, CatalogColumn column,
              bool descending) {
    switch (column) {
    case CatalogColumn::Name: {
        std::string roomA;
        std::string roomB;
        const auto less = [&](CatalogRow a, CatalogRow b) {
            return catalog.NameIn(a, roomA) < catalog.NameIn(b, roomB);
        };
        if (descending) {
            std::stable_sort(rows.begin(), rows.end(),
                             [&](CatalogRow a, CatalogRow b) { return less(b, a); });
        } else {
            std::stable_sort(rows.begin(), rows.end(), less);
        }
        return;
    }
    case CatalogColumn::Hash:
        SortByKey(rows, descending, [&](CatalogRow row) { return catalog.Hash(row); });
        return;
    case CatalogColumn::Offset:
        SortByKey(rows, descending, [&](CatalogRow row) { return catalog.Offset(row); });
        return;
    case CatalogColumn::ZSize:
        SortByKey(rows, descending, [&](CatalogRow row) { return catalog.ZSize(row); });
        return;
    case CatalogColumn::Size:
        SortByKey(rows, descending, [&](CatalogRow row) { return catalog.Size(row); });
        return;
    case CatalogColumn::Type:
        SortByKey(rows, descending, [&](CatalogRow row) {
            const auto type = catalog.Type(row);
            return type ? static_cast<int>(*type) + 1 : 0;
        });
        return;
    }
}

} // namespace gritwheel
