#include "OutputPlacement.h"

#include "platform/NewFile.h"
#include "platform/PathParts.h"
#include "platform/RangeCopy.h"

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>

namespace gritwheel {

namespace {
bool IsEitherSeparator(char c) {
    return c == '/' || c == '\\';
}

bool CreateFolder(const std::string& folder) {
#ifdef _WIN32
    return ::_mkdir(folder.c_str()) == 0 || (errno == EEXIST && FolderExists(folder));
#else
    return ::mkdir(folder.c_str(), 0777) == 0 || (errno == EEXIST && FolderExists(folder));
#endif
}
} // namespace

std::string OutRoot(const std::string& archivePath) {
    const std::string folder = FolderPart(archivePath);
    const std::string name = FilePart(archivePath);
    const std::size_t dot = name.find('.');
    const std::string stem =
        dot == std::string::npos || dot == 0 ? name + "_unpacked" : name.substr(0, dot);
    return folder + stem + kPathSeparator;
}

std::string EntryPath(const std::string& resolvedName) {
    std::string path = resolvedName;
    std::replace_if(path.begin(), path.end(), IsEitherSeparator, kPathSeparator);
    return path;
}

std::string EntryFolder(const std::string& entryPath) {
    return FolderPart(entryPath);
}

bool StaysInsideOutRoot(const std::string& resolvedName) {
#ifdef _WIN32
    if (resolvedName.find(':') != std::string::npos ||
        (resolvedName.size() >= 2 && IsEitherSeparator(resolvedName[0]) &&
         IsEitherSeparator(resolvedName[1]))) {
        return false;
    }
#endif
    std::size_t start = 0;
    while (start <= resolvedName.size()) {
        std::size_t end = start;
        while (end < resolvedName.size() && !IsEitherSeparator(resolvedName[end])) {
            ++end;
        }
        if (resolvedName.compare(start, end - start, "..") == 0) {
            return false;
        }
        start = end + 1;
    }
    return true;
}

ResolvedEntryName ResolveOutputName(const NameBase& base, PathHash hash) {
    if (const auto line = base.Keys.FirstLine(hash)) {
        if (StaysInsideOutRoot(base.Lines[*line])) {
            return {base.Lines[*line], true};
        }
    }
    return {UnknownEntryName(hash), false};
}

bool FolderExists(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool FolderChain::Ensure(const std::string& folder) {
    std::string dir = folder;
    if (!dir.empty() && EndsFolderPart(dir.back())) {
        dir.pop_back();
    }
#ifdef _WIN32
    if (dir.size() < 3) { // a drive such as C:
        return true;
    }
#else
    if (dir.empty()) {
        return true;
    }
#endif
    if (known_.contains(dir)) {
        return true;
    }
    const std::string parent = FolderPart(dir);
    if (parent != dir && !parent.empty() && !Ensure(parent)) {
        return false;
    }
    if (!CreateFolder(dir)) {
        return false;
    }
    known_.insert(dir);
    return true;
}

void SaveEntryRange(const std::string& outPath, const InputFile& archive, std::uint64_t offset,
                    std::uint64_t size) {
    NewFile file(outPath);
    if (size != 0) {
        CopyRange(archive, offset, size, file);
    }
    file.Commit();
}

void SaveEntryRange(const std::string& outPath, const InputFile& archive, std::uint64_t offset,
                    std::uint64_t size, ReadWindow& window) {
    NewFile file(outPath);
    if (size != 0) {
        CopyRange(archive, offset, size, file, window);
    }
    file.Commit();
}

} // namespace gritwheel
