#pragma once

#include "platform/PathHash.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gritwheel {

// The files below a folder as unpack leaves them, by their paths relative to it in the host's
// path form. Raises CannotOpenFolder when the folder cannot be read.
class TreeFiles {
public:
    explicit TreeFiles(const std::string& folder);

    // The folder, absolute, ending in the separator.
    const std::string& Root() const { return root_; }
    bool Has(const std::string& relativePath) const { return files_.contains(relativePath); }
    // The file an unknown entry was written to: __Unknown/HASH, or else the one __Unknown/HASH.EXT
    // there is; nothing when there is none. Raises PackRefusal when several files claim it.
    std::optional<std::string> UnknownFileFor(PathHash hash) const;
    // Marks a file as the data of an entry.
    void Claim(const std::string& relativePath) { files_[relativePath] = true; }
    // The files no entry claimed, in path order.
    std::vector<std::string> Unclaimed() const;

private:
    std::string root_;
    std::map<std::string, bool> files_; // claimed or not
    std::multimap<PathHash, std::string> typedUnknowns_;
};

// The hash that an unknown entry's file name gives: "__Unknown/" + eight upper-case hexadecimal
// digits, then nothing or an extension ("." and letters or digits); in the host's path form.
std::optional<PathHash> HashOfUnknownName(std::string_view relativePath);

// A relative path with `separator` between its parts, as the name list writes paths.
std::string ListFormOf(const std::string& relativePath, char separator = '/');

} // namespace gritwheel
