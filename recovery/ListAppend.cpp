#include "ListAppend.h"

#include "platform/FilePermissions.h"
#include "platform/InputFile.h"
#include "platform/NewFile.h"
#include "platform/ResolvedPath.h"
#include "platform/WholeFile.h"

#include <optional>
#include <unordered_set>

namespace gritwheel {

namespace {
std::string LineBreakOf(const std::string& bytes) {
    const std::size_t end = bytes.find_first_of("\r\n");
    if (end == std::string::npos || bytes[end] == '\n') {
        return "\n";
    }
    return end + 1 < bytes.size() && bytes[end + 1] == '\n' ? "\r\n" : "\r";
}

} // namespace

AppendChoice ChooseNamesToAppend(const std::vector<FoundName>& found, const NameList& lines,
                                 bool acceptMade) {
    const std::unordered_set<std::string_view> listed(lines.begin(), lines.end());
    AppendChoice choice;
    for (std::size_t i = 0; i < found.size();) {
        std::size_t end = i + 1;
        while (end < found.size() && found[end].Hash == found[i].Hash) {
            ++end;
        }
        if (end - i > 1) {
            ++choice.Conflicts;
        } else if (listed.contains(found[i].Name)) {
            ++choice.AlreadyThere;
        } else if (!IsSeen(found[i].How) && !acceptMade) {
            ++choice.MadeLeftOut;
        } else {
            choice.Names.push_back(found[i].Name);
        }
        i = end;
    }
    return choice;
}

void AppendLinesToList(const std::string& listPath, const std::vector<std::string>& names) {
    if (names.empty()) {
        return;
    }
    std::string bytes;
    std::optional<FilePermissions> permissions;
    {
        // Closed before the new list takes its place: Windows renames nothing over an open file.
        const InputFile old(listPath, Sharing::Readers);
        bytes = ReadWholeRegularFile(old);
        permissions = PermissionsOf(old);
    }
    if (bytes.find('\0') != std::string::npos) {
        throw ListNotAppendable("Cannot add to the name list \"" + listPath +
                                "\". It holds a NUL byte, after which no line is read");
    }
    const std::string lineBreak = LineBreakOf(bytes);
    if (!bytes.empty() && bytes.back() != '\n' && bytes.back() != '\r') {
        bytes += lineBreak;
    }
    for (const std::string& name : names) {
        bytes += name;
        bytes += lineBreak;
    }
    // A list reached through a link is replaced where it lies, so that the link still leads to
    // the grown list instead of being replaced by a copy of it.
    NewFile list(PathWithLinksResolved(listPath));
    // The list keeps who may read and write it.
    if (permissions) {
        GivePermissions(list, *permissions);
    }
    list.Write(bytes.data(), bytes.size());
    list.Commit();
}

} // namespace gritwheel
