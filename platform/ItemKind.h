#pragma once

#include <filesystem>

namespace gritwheel {

// What a name in a folder holds, looked at without following it.
enum class ItemKind { RegularFile, Folder, Link, Fifo, Device, Socket, Other, Gone };

// The kind of `path`'s last part, not followed: on Windows any reparse point (a link, a
// junction) is a link. Gone when the name is no longer there or cannot be looked at.
ItemKind KindOfItem(const std::filesystem::path& path);

} // namespace gritwheel
