#include "ListAppend.h"

#include "namebase/NameList.h"
#include "platform/FileErrors.h"
#include "platform/FileLock.h"
#include "platform/FilePermissions.h"
#include "platform/InputFile.h"
#include "platform/ItemKind.h"
#include "platform/NewFile.h"
#include "platform/RangeCopy.h"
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

ListNotAppendable ListRefusal(const std::string& listPath, const std::string& why) {
    return ListNotAppendable("Cannot add to the name list \"" + listPath + "\". " + why);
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
            if (!listed.contains(found[i].Name)) {
                choice.LeftOut.push_back(found[i].Name);
            }
        } else if (listed.contains(found[i].Name)) {
            ++choice.AlreadyThere;
        } else if (!IsSeen(found[i].How) && !acceptMade) {
            ++choice.MadeLeftOut;
            choice.LeftOut.push_back(found[i].Name);
        } else {
            choice.Names.push_back(found[i].Name);
        }
        i = end;
    }
    return choice;
}

std::size_t AppendLinesToList(const std::string& listPath, const std::vector<std::string>& names,
                              bool createMissing) {
    if (names.empty()) {
        return 0;
    }
    return AppendChosenLinesToList(listPath, createMissing, [&names](const NameList& lines) {
        const std::unordered_set<std::string_view> listed(lines.begin(), lines.end());
        std::vector<std::string> chosen;
        for (const std::string& name : names) {
            if (!listed.contains(name)) {
                chosen.push_back(name);
            }
        }
        return chosen;
    });
}

std::string PlaceOfListToWrite(const std::string& listPath) {
    // A list reached through a link is replaced where it lies, so that the link still leads to
    // the grown list instead of being replaced by a copy of it; one that is still to be made is
    // made where the link leads.
    const PlaceToReplace place = PlaceOfFileToReplace(listPath);
    if (!place.OpenFileView.empty()) {
        throw ListRefusal(listPath, "It leads to \"" + place.OpenFileView +
                                        "\", which stands for a file the program has open, not "
                                        "for a list in a folder; give the list's own path");
    }
    // Told before anything waits on it: opening a FIFO to read it waits for a writer.
    const char* kind = nullptr;
    switch (KindOfItem(place.Path)) {
    case ItemKind::RegularFile:
        if (const std::error_code error = WriteRefusal(place.Path)) {
            throw ListRefusal(listPath, "It may not be written: " + SystemReason(error));
        }
        return place.Path;
    case ItemKind::Folder:
        kind = "a folder";
        break;
    case ItemKind::Fifo:
        kind = "a FIFO";
        break;
    case ItemKind::Device:
        kind = "a device";
        break;
    case ItemKind::Socket:
        kind = "a socket";
        break;
    default:
        // Not there, or a loop of links: opening it says which, made when `createMissing`.
        return place.Path;
    }
    throw ListRefusal(listPath, std::string("It is ") + kind +
                                    ", and only a regular file can be replaced by the grown list");
}

std::size_t AppendChosenLinesToList(const std::string& listPath, bool createMissing,
                                    const ChooseLines& choose) {
    const auto refused = [&listPath](const std::string& why) { return ListRefusal(listPath, why); };
    const std::string itself = PlaceOfListToWrite(listPath);
    // The lock refuses anything but a regular file again, for one swapped in meanwhile.
    const FileLock lock(itself, createMissing);
    // Held open until the new list is complete, which copies its old bytes from it; closed
    // before the new list takes its place, since Windows renames nothing over an open file.
    std::optional<InputFile> old(std::in_place, itself, Sharing::Readers);
    std::string bytes = ReadWholeRegularFile(*old);
    const std::optional<FilePermissions> permissions = PermissionsOf(*old);
    // The grown list replaces the old one by rename, which would leave other names of the same
    // file with the old lines.
    if (permissions && permissions->Links > 1) {
        throw refused("It has " + std::to_string(permissions->Links) +
                      " hard links, which replacing it would cut; add to a copy");
    }
    if (bytes.find('\0') != std::string::npos) {
        throw refused("It holds a NUL byte, after which no line is read");
    }
    std::string added;
    const std::string lineBreak = LineBreakOf(bytes);
    if (!bytes.empty() && bytes.back() != '\n' && bytes.back() != '\r') {
        added += lineBreak;
    }
    const std::uint64_t oldSize = bytes.size();
    // Chosen from the list as read under the lock: another run may have added some meanwhile.
    // The lines take the bytes' place, so that the list is held once.
    const std::vector<std::string> names = choose(SplitLinesInPlace(std::move(bytes)));
    if (names.empty()) {
        return 0;
    }
    for (const std::string& name : names) {
        added += name;
        added += lineBreak;
    }
    NewFile list(itself);
    // The list keeps its owner, group and who may read and write it; one it cannot keep them for
    // is left as it was.
    if (permissions) {
        if (const std::error_code error = GiveOwnership(list, *permissions)) {
            throw refused("Its replacement cannot keep its owner, group and mode: " +
                          SystemReason(error));
        }
    }
    try {
        ReadWindow window;
        CopyRange(*old, 0, oldSize, list, window);
        old.reset();
        list.Write(added.data(), added.size());
        list.Commit();
    } catch (const StreamError& error) {
        // The stream's fixed text alone would not say which file or why.
        throw refused(error.what() +
                      (error.Code() ? " (" + SystemReason(error.Code()) + ")" : std::string()));
    }
    return names.size();
}

} // namespace gritwheel
