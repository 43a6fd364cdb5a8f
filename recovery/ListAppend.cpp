#include "ListAppend.h"

#include "platform/InputFile.h"
#include "platform/NewFile.h"
#include "platform/WholeFile.h"

#include <cstdlib>
#include <memory>
#include <unordered_set>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace gritwheel {

namespace {
std::string LineBreakOf(const std::string& bytes) {
    const std::size_t end = bytes.find_first_of("\r\n");
    if (end == std::string::npos || bytes[end] == '\n') {
        return "\n";
    }
    return end + 1 < bytes.size() && bytes[end + 1] == '\n' ? "\r\n" : "\r";
}

// A list reached through a link is replaced where it lies, so that the link still leads to the
// grown list instead of being replaced by a copy of it.
std::string ListFileItself(const std::string& listPath) {
#ifndef _WIN32
    const std::unique_ptr<char, decltype(&std::free)> resolved(
        ::realpath(listPath.c_str(), nullptr), &std::free);
    if (resolved) {
        return resolved.get();
    }
#endif
    return listPath;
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
        if (!Decides(found, i, end)) {
            ++choice.Conflicts;
        } else if (found[i].Guess) {
            ++choice.GuessesLeftOut;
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
#ifndef _WIN32
    struct stat status {};
    bool statusKnown = false;
#endif
    {
        // Closed before the new list takes its place: Windows renames nothing over an open file.
        const InputFile old(listPath, Sharing::Readers);
        bytes = ReadWholeRegularFile(old);
#ifndef _WIN32
        statusKnown = ::fstat(old.Descriptor(), &status) == 0;
#endif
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
    NewFile list(ListFileItself(listPath));
#ifndef _WIN32
    // The list keeps who may read and write it.
    if (statusKnown) {
        ::fchmod(list.Descriptor(), status.st_mode & 07777);
    }
#endif
    list.Write(bytes.data(), bytes.size());
    list.Commit();
}

} // namespace gritwheel
