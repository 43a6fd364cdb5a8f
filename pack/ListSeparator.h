#pragma once

#include "namebase/NameList.h"

#include <cstddef>
#include <string>

namespace gritwheel {

// The separator a name list writes between folders, and the lines that show it: the one most
// of its lines with folders use, "/" when as many use each or none has folders.
struct ListSeparator {
    char Separator = '/';
    std::size_t SlashLines = 0;     // lines that hold a "/"
    std::size_t BackslashLines = 0; // lines that hold a "\"
    std::size_t FolderLines = 0;    // lines that hold either
};

ListSeparator SeparatorOfList(const NameList& lines);

// How `count` added files were hashed, and on what evidence: "2 added files hashed as ".\" and
// the path with "\" between folders, as 3 of the name list's 4 lines with folders write it".
std::string AddedHashesText(std::size_t count, const ListSeparator& separator);

} // namespace gritwheel
