#include "CatalogSort.h"

#include <algorithm>
#include <string>
#include <vector>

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

// Each row's name looked up once, and unknown names made once, so that the sort compares bytes
// alone; the row's place among those given breaks ties, which keeps the sort stable.
void SortByName(const ArchiveCatalog& catalog, std::span<CatalogRow> rows, bool descending) {
    struct Keyed {
        std::string_view Name;
        std::uint32_t Place;
    };
    std::string unknownNames;
    std::vector<std::size_t> unknownStarts;
    std::string room;
    for (const CatalogRow row : rows) {
        if (catalog.Unknown(row)) {
            unknownStarts.push_back(unknownNames.size());
            unknownNames += catalog.NameIn(row, room);
        }
    }
    unknownStarts.push_back(unknownNames.size());
    std::vector<Keyed> keyed(rows.size());
    std::size_t unknown = 0;
    for (std::size_t place = 0; place < rows.size(); ++place) {
        std::string_view name;
        if (catalog.Unknown(rows[place])) {
            const std::size_t start = unknownStarts[unknown];
            name = std::string_view(unknownNames).substr(start, unknownStarts[++unknown] - start);
        } else {
            name = catalog.NameIn(rows[place], room);
        }
        keyed[place] = {name, static_cast<std::uint32_t>(place)};
    }
    std::sort(keyed.begin(), keyed.end(), [descending](const Keyed& a, const Keyed& b) {
        const int order = a.Name.compare(b.Name);
        if (order != 0) {
            return descending ? order > 0 : order < 0;
        }
        return a.Place < b.Place;
    });
    std::vector<CatalogRow> sorted(rows.size());
    for (std::size_t place = 0; place < rows.size(); ++place) {
        sorted[place] = rows[keyed[place].Place];
    }
    std::copy(sorted.begin(), sorted.end(), rows.begin());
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
    case CatalogColumn::Name:
        SortByName(catalog, rows, descending);
        return;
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
