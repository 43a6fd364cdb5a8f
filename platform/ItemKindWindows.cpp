#include "ItemKind.h"

#include <windows.h>

namespace gritwheel {

ItemKind KindOfItem(const std::filesystem::path& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return ItemKind::Gone;
    }
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        return ItemKind::Link;
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return ItemKind::Folder;
    }
    return (attributes & FILE_ATTRIBUTE_DEVICE) != 0 ? ItemKind::Device : ItemKind::RegularFile;
}

} // namespace gritwheel
