#include "ListSeparator.h"

namespace gritwheel {

ListSeparator SeparatorOfList(const NameList& lines) {
    ListSeparator found;
    for (const std::string_view line : lines) {
        const bool slash = line.find('/') != line.npos;
        const bool backslash = line.find('\\') != line.npos;
        found.SlashLines += slash ? 1 : 0;
        found.BackslashLines += backslash ? 1 : 0;
        found.FolderLines += slash || backslash ? 1 : 0;
    }
    found.Separator = found.BackslashLines > found.SlashLines ? '\\' : '/';
    return found;
}

std::string AddedHashesText(std::size_t count, const ListSeparator& separator) {
    std::string text = std::to_string(count) + (count == 1 ? " added file" : " added files") +
                       " hashed as \".\\\" and the path with \"" +
                       std::string(1, separator.Separator) + "\" between folders";
    if (separator.FolderLines == 0) {
        return text + ", since no line of the name list has folders";
    }
    const std::size_t same =
        separator.Separator == '\\' ? separator.BackslashLines : separator.SlashLines;
    return text + ", as " + std::to_string(same) + " of the name list's " +
           std::to_string(separator.FolderLines) +
           (separator.FolderLines == 1 ? " line" : " lines") + " with folders write it";
}

} // namespace gritwheel
