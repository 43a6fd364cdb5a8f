/*
 * Turns a folder tree into a sorted map that tests compare with ==. TreeSnapshot walks the tree
 * and keys each item by its NativeName; FilesBelow filters that result.
 */
#include "TreeSnapshot.h"

#include "FileContents.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace gritwheel::testing {

namespace fs = std::filesystem;

namespace {
// fs::path's own narrow form is UTF-8 on Windows, while the tool's calls there use the
// system's code page.
std::string NativeName(const fs::path& path) {
#ifdef _WIN32
    const std::wstring wide = path.generic_wstring();
    // The first call only measures; the second fills a string of that length. With an explicit
    // input length no terminator is counted.
    const int length = WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()),
                                           nullptr, 0, nullptr, nullptr);
    std::string name(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), name.data(), length,
                        nullptr, nullptr);
    return name;
#else
    return path.generic_string();
#endif
}
} // namespace

Tree TreeSnapshot(const fs::path& folder, const fs::path& skipped) {
    Tree tree;
    for (auto item = fs::recursive_directory_iterator(folder);
         item != fs::recursive_directory_iterator(); ++item) {
        // Without disabling the recursion, the walk would still descend into the skipped folder.
        if (!skipped.empty() && item->path() == skipped) {
            item.disable_recursion_pending();
            continue;
        }
        // Lexically: fs::relative would resolve a link to where it points.
        const std::string name = NativeName(item->path().lexically_relative(folder));
        // Links are tested first because is_directory follows them and would report a link to a
        // folder as a folder.
        if (item->is_symlink()) {
            tree[name] = "link to " + fs::read_symlink(item->path()).string();
        } else if (item->is_directory()) {
            tree[name + "/"] = "";
        } else {
            tree[name] = ReadFile(item->path());
        }
    }
    return tree;
}

Tree FilesBelow(const fs::path& folder) {
    Tree files = TreeSnapshot(folder);
    // The trailing "/" marks a folder, since no file name can end with it.
    std::erase_if(files, [](const auto& item) { return item.first.ends_with('/'); });
    return files;
}

} // namespace gritwheel::testing
