#pragma once

#include "ItemKind.h"

#include <string>
#include <vector>

namespace gritwheel {

// The regular files below a folder, at every depth, in name order, so that every run reads them
// alike; links to folders are not followed. Raises CannotOpenFile naming the folder, at
// whatever depth, that cannot be walked.
std::vector<std::string> RegularFilesBelow(const std::string& folder);

// A name below a folder that a walk leaves out rather than follow or read it.
struct UnreadItem {
    std::string RelativePath;
    ItemKind Kind; // a link, a FIFO, a device, a socket or another special file
};

struct FolderTree {
    std::vector<std::string> Files; // relative to the folder, in the host's path form
    std::vector<UnreadItem> Unread;
};

// What is below `folder` at every depth, in name order, relative to it: its regular files, and
// what is left out. A link, to a file or a folder, is never followed, nor is a FIFO, device or
// socket read. Raises CannotOpenFolder naming the folder, at whatever depth, that cannot be read.
FolderTree ListFolderTree(const std::string& folder);

// What an unread item is, for a summary: "a link, not followed", "a FIFO", "a device", ...
std::string UnreadKindText(ItemKind kind);

} // namespace gritwheel
