/*
 * Turns an entry's hash into a file on disk below an output root. The name rules come first:
 * ResolveOutputName takes the base's name when CanWriteAsItStands accepts it and falls back to the
 * unknown entry's name otherwise. FolderChain::Below then makes and opens the folder for that
 * name, and SaveEntryRange copies the archive's bytes into a new file there. The name rules keep
 * no state, while FolderChain carries its known paths, open folders and last folder from call to
 * call.
 */
#include "OutputPlacement.h"

#include "platform/FileErrors.h"
#include "platform/Folders.h"
#include "platform/NewFile.h"
#include "platform/PathParts.h"
#include "platform/RangeCopy.h"

#include <algorithm>
#include <cerrno>
#include <vector>

namespace gritwheel {

namespace {
bool IsEitherSeparator(char c) {
    return c == '/' || c == '\\';
}

// Empty parts are visited too: "a//b" gives "a", "", "b", and "a/" gives "a", "". An empty name
// gives one empty part, because the loop also runs with start equal to the size.
template <typename Visit> void ForEachPart(std::string_view name, Visit visit) {
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = start;
        while (end < name.size() && !IsEitherSeparator(name[end])) {
            ++end;
        }
        visit(name.substr(start, end - start));
        start = end + 1;
    }
}

// Windows opens these as devices whatever folder and extension they come with.
bool IsWindowsDeviceName(std::string_view part) {
    std::string stem(part.substr(0, part.find('.')));
    // Spaces before the extension don't hide a device: "con .txt" is cut to "con ", then to "con",
    // and matches as CON.
    while (!stem.empty() && stem.back() == ' ') {
        stem.pop_back();
    }
    std::transform(stem.begin(), stem.end(), stem.begin(), [](char c) {
        return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    });
    if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL" || stem == "CONIN$" ||
        stem == "CONOUT$") {
        return true;
    }
    // Only one digit from 1 to 9 counts, so "COM1" is a device while "COM0" and "COM10" are plain
    // names.
    return stem.size() == 4 && (stem.starts_with("COM") || stem.starts_with("LPT")) &&
           stem[3] >= '1' && stem[3] <= '9';
}

// Windows drops a trailing dot or space (so two names would meet in one file) and refuses
// the reserved characters; "." itself is harmless.
bool IsWindowsPartWritable(std::string_view part) {
    // Must come first: back() below needs a part that isn't empty, and "." would otherwise be
    // refused for its trailing dot.
    if (part.empty() || part == ".") {
        return true;
    }
    if (part.back() == '.' || part.back() == ' ' || IsWindowsDeviceName(part)) {
        return false;
    }
    return std::none_of(part.begin(), part.end(), [](char c) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed, and every
        // non-ASCII name would be refused as holding control bytes.
        return static_cast<unsigned char>(c) < 32 ||
               std::string_view("<>:\"|?*").find(c) != std::string_view::npos;
    });
}

bool IsReservedFolderName(std::string_view part, PathForm form) {
    constexpr std::string_view reserved = "__Unknown";
    // Equal sizes are also what lets std::equal below walk `reserved` without an end of its own.
    if (part.size() != reserved.size()) {
        return false;
    }
    if (form == PathForm::Posix) {
        return part == reserved;
    }
    // The Windows file system folds case, so any spelling is the same folder.
    return std::equal(part.begin(), part.end(), reserved.begin(), [](char a, char b) {
        const auto lower = [](char c) {
            return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        };
        return lower(a) == lower(b);
    });
}

// Whether the name's first real part (empty and "." parts lead nowhere) is the folder that
// unknown entries are written to.
bool IsInReservedFolder(std::string_view resolvedName, PathForm form) {
    bool first = true;
    bool reserved = false;
    ForEachPart(resolvedName, [&](std::string_view part) {
        // Only the first real part decides: "./__Unknown/x" is reserved, "a/__Unknown/x" is not.
        if (first && !part.empty() && part != ".") {
            first = false;
            reserved = IsReservedFolderName(part, form);
        }
    });
    return reserved;
}

} // namespace

std::string OutRoot(const std::string& archivePath) {
    const std::string folder = FolderPart(archivePath);
    const std::string name = FilePart(archivePath);
    const std::size_t dot = name.find('.');
    // "data.v1.pak" gives "data", "archive" gives "archive_unpacked" and ".pak" gives
    // ".pak_unpacked". Without the suffix the root would share the archive's own path in the
    // second case, and be the archive's folder itself in the third.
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

std::size_t LongestPathOf(PathForm form) {
    // PATH_MAX (4096) and MAX_PATH (260) both count the terminating NUL.
    return form == PathForm::Windows ? 259 : 4095;
}

bool StaysInsideOutRoot(std::string_view resolvedName, PathForm form) {
    if (form == PathForm::Windows &&
        (resolvedName.find(':') != std::string_view::npos ||
         (resolvedName.size() >= 2 && IsEitherSeparator(resolvedName[0]) &&
          IsEitherSeparator(resolvedName[1])))) {
        return false;
    }
    bool inside = true;
    // A ".." refuses the name wherever it stands, even in "a/../b", which would end up inside.
    // Since "\" separates parts in both forms, "a\..\b" is refused on POSIX as well.
    ForEachPart(resolvedName, [&](std::string_view part) { inside = inside && part != ".."; });
    return inside;
}

bool CanWriteAsItStands(std::string_view resolvedName, std::size_t outRootLength, PathForm form) {
    if (!StaysInsideOutRoot(resolvedName, form) || IsInReservedFolder(resolvedName, form) ||
        outRootLength + resolvedName.size() > LongestPathOf(form)) {
        return false;
    }
    bool writable = true;
    ForEachPart(resolvedName, [&](std::string_view part) {
        writable = writable && part.size() <= kLongestNamePart &&
                   (form != PathForm::Windows || IsWindowsPartWritable(part));
    });
    return writable;
}

ResolvedEntryName ResolveOutputName(const NameBase& base, PathHash hash,
                                    const std::string& outRoot) {
    // Only the first line for the hash is tried. When it can't be written, the entry counts as
    // unknown, just like a hash the base lacks.
    if (const auto line = base.Keys.FirstLine(hash)) {
        if (CanWriteAsItStands(base.Lines[*line], outRoot.size())) {
            return {std::string(base.Lines[*line]), true};
        }
    }
    return {UnknownEntryName(hash), false};
}

bool FolderExists(const std::string& path) {
    return IsFolder(path);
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
    // Parents are made first, by recursion that ends at an empty path, a known folder or a path
    // that is its own folder part. When a parent fails, lastError_ keeps that parent's reason.
    if (parent != dir && !parent.empty() && !Ensure(parent)) {
        return false;
    }
    if (!MakeFolder(dir)) {
        lastError_ = LastFolderError();
        return false;
    }
    // Remembered only after success, so a folder that failed is tried again on the next call.
    known_.insert(dir);
    return true;
}

const OutputFolder& FolderChain::Root(const std::string& forFile) {
    if (!root_) {
        // The root and the folders above it are the user's: links there are followed.
        if (!Ensure(outRoot_)) {
            throw CannotCreateFile(forFile, lastError_);
        }
        root_.emplace(OutputFolder::AtPath(outRoot_, forFile));
    }
    return *root_;
}

const OutputFolder& FolderChain::Below(const std::string& entryFolder, const std::string& forFile) {
    // Entries come folder by folder: the last folder again costs one comparison.
    if (lastFolder_ && entryFolder == lastEntryFolder_) {
        return *lastFolder_;
    }
    // Set before the name, so that when Open throws, the old folder and the old name still belong
    // together.
    lastFolder_ = &Open(entryFolder, forFile);
    lastEntryFolder_ = entryFolder;
    return *lastFolder_;
}

const OutputFolder& FolderChain::Open(const std::string& entryFolder, const std::string& forFile) {
    // Empty and "." parts name the folder they are in.
    std::string key;
    // The key is the cleaned path, so "a/./b//" and "a/b/" share one open folder. All parts are
    // checked before any folder is opened or made.
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start < entryFolder.size()) {
        std::size_t end = start;
        while (end < entryFolder.size() && !EndsFolderPart(entryFolder[end])) {
            ++end;
        }
        std::string part = entryFolder.substr(start, end - start);
        if (part == "..") { // the names that reach here stay inside; this one would not
            throw CannotCreateFile(forFile, EACCES);
        }
        if (!part.empty() && part != ".") {
            key += part;
            key += kPathSeparator;
            parts.push_back(std::move(part));
        }
        start = end + 1;
    }
    if (parts.empty()) {
        return Root(forFile);
    }
    if (const auto found = openByName_.find(key); found != openByName_.end()) {
        // splice moves the node without invalidating iterators, so the one stored in openByName_
        // stays good.
        open_.splice(open_.begin(), open_, found->second);
        return open_.front().second;
    }
    // From the deepest folder still open down to this one.
    std::size_t depth = parts.size();
    std::string parentKey = key;
    const OutputFolder* parent = nullptr;
    while (depth > 0 && parent == nullptr) {
        // Cuts the last part and its separator: "a/b/c/" becomes "a/b/", then "a/", then the empty
        // key, which stands for the root.
        parentKey.resize(parentKey.size() - parts[depth - 1].size() - 1);
        --depth;
        if (depth == 0) {
            parent = &Root(forFile);
        } else if (const auto found = openByName_.find(parentKey); found != openByName_.end()) {
            parent = &found->second->second;
        }
    }
    std::optional<OutputFolder> held;
    for (; depth < parts.size(); ++depth) {
        // Each missing level is opened through its parent's open folder, not by a full path.
        // `parent` never points into `held` here, since the previous level has already moved to
        // the list.
        held.emplace(parent->Child(parts[depth], forFile));
        parent = &*held;
        if (depth + 1 < parts.size()) {
            // Kept too: the next entry is likely to be a sibling.
            parentKey += parts[depth];
            parentKey += kPathSeparator;
            open_.emplace_front(parentKey, std::move(*held));
            openByName_[parentKey] = open_.begin();
            parent = &open_.front().second;
        }
    }
    // `held` is filled by now, because the walk up went at least one level and the loop above
    // therefore ran.
    open_.emplace_front(key, std::move(*held));
    openByName_[key] = open_.begin();
    // Trimming waits until the descent is over, so no parent is closed while it is needed. It
    // takes from the back, which leaves the folder being returned in place.
    while (open_.size() > kFoldersKeptOpen) {
        // The index entry goes first, as its key is read from the node that pop_back destroys.
        openByName_.erase(open_.back().first);
        open_.pop_back();
    }
    return open_.front().second;
}

void SaveEntryRange(const std::string& outPath, const InputFile& archive, std::uint64_t offset,
                    std::uint64_t size) {
    SaveEntryRange(outPath, archive, offset, size, FreshReadWindow());
}

void SaveEntryRange(const std::string& outPath, const InputFile& archive, std::uint64_t offset,
                    std::uint64_t size, ReadWindow& window) {
    NewFile file(outPath);
    // An entry of no bytes skips the copy but is still committed, which leaves an empty file.
    if (size != 0) {
        CopyRange(archive, offset, size, file, window);
    }
    file.Commit();
}

void SaveEntryRange(const OutputFolder& folder, const std::string& name, const std::string& outPath,
                    const InputFile& archive, std::uint64_t offset, std::uint64_t size,
                    ReadWindow& window) {
    NewFile file(folder, name, outPath);
    if (size != 0) {
        CopyRange(archive, offset, size, file, window);
    }
    // Reached only when the whole range was copied: an exception from CopyRange leaves before the
    // new file can replace an old one.
    file.Commit();
}

} // namespace gritwheel
