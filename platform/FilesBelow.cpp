#include "FilesBelow.h"

#include "FileErrors.h"

#include <algorithm>
#include <filesystem>

namespace gritwheel {

std::vector<std::string> RegularFilesBelow(const std::string& folder) {
    namespace fs = std::filesystem;
    std::vector<std::string> files;
    std::error_code error;
    // The folder the walk goes into next, which is the one that failed when a step fails.
    std::string entered = folder;
    fs::recursive_directory_iterator walk(fs::path(folder), error);
    for (; !error && walk != fs::recursive_directory_iterator(); walk.increment(error)) {
        std::error_code typeError;
        if (walk->is_regular_file(typeError)) {
            files.push_back(walk->path().string());
        }
        entered = walk->path().string();
    }
    if (error) {
        throw CannotOpenFile(entered, error);
    }
    std::sort(files.begin(), files.end());
    return files;
}

FolderTree ListFolderTree(const std::string& folder) {
    namespace fs = std::filesystem;
    FolderTree tree;
    const fs::path root(folder);
    std::error_code error;
    fs::path entered = root;
    fs::recursive_directory_iterator walk(root, error);
    for (; !error && walk != fs::recursive_directory_iterator(); walk.increment(error)) {
        const fs::path& path = walk->path();
        const ItemKind kind = KindOfItem(path);
        switch (kind) {
        case ItemKind::Folder:
            entered = path; // the next step goes into it
            continue;
        case ItemKind::Gone:
            break; // removed meanwhile: nothing to read
        case ItemKind::RegularFile:
            tree.Files.push_back(path.lexically_relative(root).string());
            break;
        default:
            tree.Unread.push_back({path.lexically_relative(root).string(), kind});
            break;
        }
        // A link to a folder may still look like a folder to the walk: it is not gone into.
        walk.disable_recursion_pending();
        entered = path.parent_path();
    }
    if (error) {
        throw CannotOpenFolder(entered.string(), error);
    }
    std::sort(tree.Files.begin(), tree.Files.end());
    std::sort(tree.Unread.begin(), tree.Unread.end(), [](const UnreadItem& a, const UnreadItem& b) {
        return a.RelativePath < b.RelativePath;
    });
    return tree;
}

std::string UnreadKindText(ItemKind kind) {
    switch (kind) {
    case ItemKind::Link:
        return "a link, not followed";
    case ItemKind::Fifo:
        return "a FIFO";
    case ItemKind::Device:
        return "a device";
    case ItemKind::Socket:
        return "a socket";
    default:
        return "not a regular file";
    }
}

} // namespace gritwheel
