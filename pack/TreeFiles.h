#pragma once

#include "platform/FilesBelow.h"
#include "platform/InputFile.h"
#include "platform/PathHash.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace gritwheel {

// The files below a folder as unpack leaves them, by their paths relative to it in the host's
// path form. Links below the folder are never followed, and neither they nor FIFOs, devices and
// sockets are read: they are listed as unread. Raises CannotOpenFolder naming the folder, the
// tree's own or one below it, that cannot be read.
class TreeFiles {
public:
    explicit TreeFiles(const std::string& folder);

    // The folder, absolute, ending in the separator.
    const std::string& Root() const { return root_; }
    bool Has(const std::string& relativePath) const { return files_.contains(relativePath); }
    // The file an unknown entry was written to: __Unknown/HASH, or else the one __Unknown/HASH.EXT
    // there is; nothing when there is none. Raises PackRefusal when several files claim it.
    std::optional<std::string> UnknownFileFor(PathHash hash) const;
    // Marks a file as the data of an entry. Gives its path as the tree keeps it, the same text
    // for as long as the tree lives, and whether an entry claimed it before.
    std::pair<const std::string*, bool> Claim(const std::string& relativePath) {
        const auto file = files_.try_emplace(relativePath, false).first;
        return {&file->first, std::exchange(file->second, true)};
    }
    // The files no entry claimed, in path order.
    std::vector<std::string> Unclaimed() const;
    // The links and special files below the folder, in path order.
    const std::vector<UnreadItem>& Unread() const { return unread_; }
    // Opens a file of the tree, reaching it without following links below the folder: a link
    // put in its place or in a folder's on the way since the tree was read is refused.
    std::unique_ptr<InputFile> Open(const std::string& relativePath) const;

private:
    std::string root_;
    std::map<std::string, bool> files_; // claimed or not
    std::multimap<PathHash, std::string> typedUnknowns_;
    std::vector<UnreadItem> unread_;
};

// The hash that an unknown entry's file name gives: "__Unknown/" + eight upper-case hexadecimal
// digits, then nothing or an extension ("." and letters or digits); in the host's path form.
std::optional<PathHash> HashOfUnknownName(std::string_view relativePath);

// A relative path with `separator` between its parts, as the name list writes paths.
std::string ListFormOf(const std::string& relativePath, char separator = '/');

} // namespace gritwheel
