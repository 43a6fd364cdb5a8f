#include "OutputNames.h"

#include "platform/AsciiText.h"
#include "platform/PathParts.h"

#include <algorithm>

namespace gritwheel {

namespace {
bool IsEitherSeparator(char c) {
    return c == '/' || c == '\\';
}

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
    std::string stem = AsciiUppered(std::string(part.substr(0, part.find('.'))));
    while (!stem.empty() && stem.back() == ' ') {
        stem.pop_back();
    }
    if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL" || stem == "CONIN$" ||
        stem == "CONOUT$") {
        return true;
    }
    return stem.size() == 4 && (stem.starts_with("COM") || stem.starts_with("LPT")) &&
           stem[3] >= '1' && stem[3] <= '9';
}

// Windows drops a trailing dot or space (so two names would meet in one file) and refuses
// the reserved characters; "." itself is harmless.
bool IsWindowsPartWritable(std::string_view part) {
    if (part.empty() || part == ".") {
        return true;
    }
    if (part.back() == '.' || part.back() == ' ' || IsWindowsDeviceName(part)) {
        return false;
    }
    return std::none_of(part.begin(), part.end(), [](char c) {
        return static_cast<unsigned char>(c) < 32 ||
               std::string_view("<>:\"|?*").find(c) != std::string_view::npos;
    });
}

bool IsReservedFolderName(std::string_view part, PathForm form) {
    constexpr std::string_view reserved = "__Unknown";
    if (part.size() != reserved.size()) {
        return false;
    }
    if (form == PathForm::Posix) {
        return part == reserved;
    }
    // The Windows file system folds case, so any spelling is the same folder.
    return std::equal(part.begin(), part.end(), reserved.begin(),
                      [](char a, char b) { return AsciiLower(a) == AsciiLower(b); });
}

// The output root's own name: the archive's file name cut before its first dot.
std::string OutRootName(const std::string& archivePath) {
    const std::string name = FilePart(archivePath);
    const std::size_t dot = name.find('.');
    return dot == std::string::npos || dot == 0 ? name + "_unpacked" : name.substr(0, dot);
}

// A drive ("C:"; any ":" ends a folder part) or a share (two separators first) leads out of
// the output root on Windows, whatever the parts say.
bool NamesAnotherRoot(std::string_view resolvedName, PathForm form) {
    return form == PathForm::Windows &&
           (resolvedName.find(':') != std::string_view::npos ||
            (resolvedName.size() >= 2 && IsEitherSeparator(resolvedName[0]) &&
             IsEitherSeparator(resolvedName[1])));
}

} // namespace

std::string OutRoot(const std::string& archivePath) {
    return FolderPart(archivePath) + OutRootName(archivePath) + kPathSeparator;
}

std::string OutRootIn(const std::string& outputFolder, const std::string& archivePath) {
    return WithSeparator(outputFolder) + OutRootName(archivePath) + kPathSeparator;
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
    if (NamesAnotherRoot(resolvedName, form)) {
        return false;
    }
    bool inside = true;
    ForEachPart(resolvedName, [&](std::string_view part) { inside = inside && part != ".."; });
    return inside;
}

bool CanWriteAsItStands(std::string_view resolvedName, std::size_t outRootLength, PathForm form) {
    if (outRootLength + resolvedName.size() > LongestPathOf(form) ||
        NamesAnotherRoot(resolvedName, form)) {
        return false;
    }
    // One pass over the parts: a run checks every entry's name.
    bool writable = true;
    bool first = true;
    ForEachPart(resolvedName, [&](std::string_view part) {
        if (!writable) {
            return;
        }
        if (first && !part.empty() && part != ".") {
            first = false;
            writable = !IsReservedFolderName(part, form);
        }
        writable = writable && part != ".." && part.size() <= kLongestNamePart &&
                   (form != PathForm::Windows || IsWindowsPartWritable(part));
    });
    return writable;
}

std::optional<std::size_t> WritableNameLine(const NameBase& base, PathHash hash,
                                            std::size_t outRootLength) {
    const auto line = base.Keys.FirstLine(hash);
    if (line && CanWriteAsItStands(base.Lines[*line], outRootLength)) {
        return line;
    }
    return std::nullopt;
}

ResolvedEntryName ResolveOutputName(const NameBase& base, PathHash hash,
                                    const std::string& outRoot) {
    ResolvedEntryName resolved;
    ResolveOutputNameInto(base, hash, outRoot, resolved);
    return resolved;
}

void ResolveOutputNameInto(const NameBase& base, PathHash hash, const std::string& outRoot,
                           ResolvedEntryName& resolved) {
    if (const auto line = WritableNameLine(base, hash, outRoot.size())) {
        resolved.Name.assign(base.Lines[*line]);
        resolved.Known = true;
        return;
    }
    UnknownEntryNameInto(hash, resolved.Name);
    resolved.Known = false;
}

void PlaceEntry(const std::string& outRoot, std::string_view resolvedName, EntryPlace& place) {
    place.OutPath.assign(outRoot);
    place.OutPath += resolvedName;
    const auto path = place.OutPath.begin() + static_cast<std::ptrdiff_t>(outRoot.size());
    std::replace_if(path, place.OutPath.end(), IsEitherSeparator, kPathSeparator);
    const auto fileStart =
        std::find_if(place.OutPath.rbegin(), std::make_reverse_iterator(path), EndsFolderPart)
            .base();
    // Empty and "." parts name the folder they are in: "data//a" and "./data/a" are "data/a".
    place.Folder.clear();
    ForEachFolderPart(std::string_view(place.OutPath.data() + outRoot.size(),
                                       static_cast<std::size_t>(fileStart - path)),
                      [&place](std::string_view part) {
                          place.Folder += part;
                          place.Folder += kPathSeparator;
                      });
    place.FileName.assign(fileStart, place.OutPath.end());
}

std::string PlacedPath(std::string_view resolvedName) {
    EntryPlace place;
    PlaceEntry({}, resolvedName, place);
    return place.Folder + place.FileName;
}

} // namespace gritwheel
