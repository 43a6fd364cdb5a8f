#pragma once

#include "catalog/ArchiveCatalog.h"
#include "support/CoreFixture.h"

#include <string>
#include <vector>

namespace gritwheel::testing {

// An unknown hash: no name of the fixtures' lists has it.
inline constexpr PathHash kUnknownHash = 0x0000ABCD;

// An entry of the list's name, or of kUnknownHash + `n` for "?n", holding `data`.
inline BuiltEntry Named(const std::string& name, const std::string& data) {
    if (name.starts_with("?")) {
        return {kUnknownHash + static_cast<PathHash>(std::stoul(name.substr(1))), data, 0, 0};
    }
    return {PathHashOf(name), data, 0, 0};
}

// The archive of the entries written into `folder` as "a.xpac"; its path.
inline std::string WriteArchive(const TempFolder& folder, const std::vector<BuiltEntry>& entries,
                                bool bigEndian = false) {
    const std::string path = folder / "a.xpac";
    WriteFile(path, BuildArchive(entries, bigEndian));
    return path;
}

// The rows' names, one after the other.
inline std::vector<std::string> NamesOf(const ArchiveCatalog& catalog,
                                        std::span<const CatalogRow> rows) {
    std::vector<std::string> names;
    for (const CatalogRow row : rows) {
        names.push_back(catalog.Name(row));
    }
    return names;
}

} // namespace gritwheel::testing
