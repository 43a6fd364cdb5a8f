#include "ListAppend.h"

#include "namebase/NameList.h"
#include "platform/FileErrors.h"
#include "platform/InputFile.h"
#include "platform/NewFile.h"
#include "platform/WholeFile.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <unordered_set>

#ifndef _WIN32
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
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

#ifndef _WIN32
// Held while the list is read and replaced, so that appends by runs at once follow each other.
// A run that waited may find the list replaced by the one before it: it locks the new one.
class ListLock {
public:
    ListLock(const std::string& path, bool createMissing) {
        for (;;) {
            descriptor_ =
                ::open(path.c_str(), O_RDONLY | O_CLOEXEC | (createMissing ? O_CREAT : 0), 0666);
            if (descriptor_ < 0) {
                throw CannotOpenFile(path, errno);
            }
            int locked = 0;
            while ((locked = ::flock(descriptor_, LOCK_EX)) != 0 && errno == EINTR) {
            }
            struct stat held {};
            struct stat now {};
            if (locked == 0 && ::fstat(descriptor_, &held) == 0 &&
                ::stat(path.c_str(), &now) == 0 && held.st_dev == now.st_dev &&
                held.st_ino == now.st_ino) {
                return;
            }
            const int error = errno;
            ::close(descriptor_);
            if (locked != 0) {
                throw CannotOpenFile(path, error);
            }
        }
    }
    ~ListLock() { ::close(descriptor_); }
    ListLock(const ListLock&) = delete;
    ListLock& operator=(const ListLock&) = delete;

private:
    int descriptor_ = -1;
};
#endif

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
    const std::string itself = ListFileItself(listPath);
#ifndef _WIN32
    const ListLock lock(itself, createMissing);
#endif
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
#ifndef _WIN32
    // The grown list replaces the old one by rename, which would leave other names of the same
    // file with the old lines.
    if (statusKnown && status.st_nlink > 1) {
        throw ListNotAppendable("Cannot add to the name list \"" + listPath + "\". It has " +
                                std::to_string(status.st_nlink) +
                                " hard links, which replacing it would cut; add to a copy");
    }
#endif
    if (bytes.find('\0') != std::string::npos) {
        throw ListNotAppendable("Cannot add to the name list \"" + listPath +
                                "\". It holds a NUL byte, after which no line is read");
    }
    const std::string lineBreak = LineBreakOf(bytes);
    if (!bytes.empty() && bytes.back() != '\n' && bytes.back() != '\r') {
        bytes += lineBreak;
    }
    // Read under the lock: another run may have added some of the names meanwhile.
    const NameList lines = SplitLinesInPlace(bytes);
    const std::unordered_set<std::string_view> listed(lines.begin(), lines.end());
    std::size_t added = 0;
    for (const std::string& name : names) {
        if (!listed.contains(name)) {
            bytes += name;
            bytes += lineBreak;
            ++added;
        }
    }
    if (added == 0) {
        return 0;
    }
    NewFile list(itself);
#ifndef _WIN32
    // The list keeps its owner, group and who may read and write it; one it cannot keep them for
    // is left as it was.
    if (statusKnown) {
        if (::fchown(list.Descriptor(), status.st_uid, status.st_gid) != 0) {
            throw ListNotAppendable(
                "Cannot add to the name list \"" + listPath +
                "\". Its replacement cannot keep its owner and group: " + std::strerror(errno));
        }
        if (::fchmod(list.Descriptor(), status.st_mode & 07777) != 0) {
            throw ListNotAppendable(
                "Cannot add to the name list \"" + listPath +
                "\". Its replacement cannot keep its mode: " + std::strerror(errno));
        }
    }
#endif
    try {
        list.Write(bytes.data(), bytes.size());
        list.Commit();
    } catch (const StreamError& error) {
        // The stream's fixed text alone would not say which file or why.
        throw ListNotAppendable(
            "Cannot add to the name list \"" + listPath + "\". " + error.what() +
            (error.SystemError() != 0 ? " (" + SystemReason(error.SystemError()) + ")" : ""));
    }
    return added;
}

} // namespace gritwheel
