#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace gritwheel::testing {

using Tree = std::map<std::string, std::string>;

// Every file, folder and link below `folder` by relative path ("/" between parts, names as the
// tool's 8-bit file calls spell them): files with their contents, links as "link to " and their
// target text (never followed), folders with a trailing "/" and no content. `skipped` and what
// lies below it are left out.
Tree TreeSnapshot(const std::filesystem::path& folder, const std::filesystem::path& skipped = {});

// The files and links of the snapshot, without its folders.
Tree FilesBelow(const std::filesystem::path& folder);

} // namespace gritwheel::testing
