#include "TreeFiles.h"

#include "PackErrors.h"
#include "namebase/NameBase.h"
#include "platform/AsciiText.h"
#include "platform/FileErrors.h"
#include "platform/PathParts.h"

#include <algorithm>

namespace gritwheel {

namespace {
constexpr std::string_view kUnknownFolder = "__Unknown";

bool IsUpperHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

bool IsLetterOrDigit(char c) {
    return IsAsciiDigit(c) || IsAsciiLetter(c);
}
} // namespace

std::optional<PathHash> HashOfUnknownName(std::string_view relativePath) {
    const std::string prefix = std::string(kUnknownFolder) + kPathSeparator;
    if (!relativePath.starts_with(prefix)) {
        return std::nullopt;
    }
    const std::string_view name = relativePath.substr(prefix.size());
    // Checking all eight digits first means that stoul below cannot fail and its result fits in 32
    // bits. "0012ABCD.bin" gives 0x0012ABCD, while "0012abcd" gives nothing.
    if (name.size() < 8 || !std::all_of(name.begin(), name.begin() + 8, IsUpperHexDigit)) {
        return std::nullopt;
    }
    const std::string_view extension = name.substr(8);
    if (!extension.empty() &&
        (extension.size() < 2 || extension[0] != '.' ||
         !std::all_of(extension.begin() + 1, extension.end(), IsLetterOrDigit))) {
        return std::nullopt;
    }
    return static_cast<PathHash>(std::stoul(std::string(name.substr(0, 8)), nullptr, 16));
}

std::string ListFormOf(const std::string& relativePath, char separator) {
    std::string path = relativePath;
    std::replace(path.begin(), path.end(), kPathSeparator, separator);
    return path;
}

TreeFiles::TreeFiles(const std::string& folder) : root_(WithSeparator(AbsolutePath(folder))) {
    FolderTree tree = ListFolderTree(root_);
    for (std::string& relative : tree.Files) {
        if (const auto hash = HashOfUnknownName(relative);
            hash && relative.size() > kUnknownFolder.size() + 9) {
            typedUnknowns_.emplace(*hash, relative);
        }
        files_.emplace(std::move(relative), false);
    }
    unread_ = std::move(tree.Unread);
}

std::unique_ptr<InputFile> TreeFiles::Open(const std::string& relativePath) const {
    return std::make_unique<InputFile>(PathBelowFolder{root_, relativePath});
}

std::optional<std::string> TreeFiles::UnknownFileFor(PathHash hash) const {
    const std::string plain = std::string(kUnknownFolder) + kPathSeparator +
                              UnknownEntryName(hash).substr(kUnknownFolder.size() + 1);
    // The name without an extension wins, even if files with one exist for the same hash.
    if (files_.contains(plain)) {
        return plain;
    }
    const auto [first, last] = typedUnknowns_.equal_range(hash);
    if (first == last) {
        return std::nullopt;
    }
    // With two candidates nothing tells which one holds the data, so the pack is refused.
    if (std::next(first) != last) {
        throw PackRefusal("Several files hold the unknown entry " + UnknownEntryName(hash) +
                          ": \"" + first->second + "\" and \"" + std::next(first)->second + "\"");
    }
    return first->second;
}

std::vector<std::string> TreeFiles::Unclaimed() const {
    std::vector<std::string> paths;
    for (const auto& [path, claimed] : files_) {
        if (!claimed) {
            paths.push_back(path);
        }
    }
    return paths;
}

} // namespace gritwheel
