#include "ListRows.h"

#include "ListingFields.h"

namespace gritwheel {

RowKind ListRowKind(bool digests) {
    RowKind kind;
    kind.Columns = {{listing::kName, "Hash / FileName", 0, 0, CellType::Name},
                    {listing::kOffset, "Offset", 10, 2, CellType::Offset},
                    {listing::kZSize, "ZSize", 11, 1, CellType::Count},
                    {listing::kSize, "Size", 11, 1, CellType::Count},
                    {listing::kHash, "Hash", 10, 2, CellType::Hash}};
    kind.TableOrder = {kListOffset, kListZSize, kListSize, kListHash};
    if (digests) {
        kind.Columns.push_back({listing::kDigest, "Digest", 18, 2, CellType::Digest});
        kind.TableOrder.push_back(kListDigest);
    }
    kind.TableOrder.push_back(kListName);
    return kind;
}

std::array<Cell, 6> ListCells(std::string_view name, const XpacEntry& entry) {
    return {Cell::Of(name),           Cell::Of(entry.DataOffset), Cell::Of(entry.ZSize),
            Cell::Of(entry.DataSize), Cell::Of(entry.NameHash),   Cell::Absent()};
}

} // namespace gritwheel
