#pragma once

#include "RowText.h"
#include "xpac/XpacRecords.h"

#include <array>
#include <cstddef>
#include <string_view>

namespace gritwheel {

// The columns of `list`'s rows in their tsv and json order; a saved listing's members, which
// diff reads back.
enum ListColumn : std::size_t {
    kListName,
    kListOffset,
    kListZSize,
    kListSize,
    kListHash,
    kListDigest
};

// The row kind of `list`, with the digest column when asked for.
RowKind ListRowKind(bool digests);

// One entry's row: its resolved name and its record's fields, the digest absent.
std::array<Cell, 6> ListCells(std::string_view name, const XpacEntry& entry);

} // namespace gritwheel
