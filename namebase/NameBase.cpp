#include "NameBase.h"

#include "HexText.h"
#include "ListFile.h"
#include "platform/PathParts.h"

namespace gritwheel {

std::string ListFilePathIn(const std::string& programFolder) {
    return programFolder + "Projects" + kPathSeparator + "FileNames.list";
}

std::string HashedText(std::string_view pathText) {
    std::string text = ".\\";
    text += pathText;
    return text;
}

HashKeys BuildHashKeys(const NameList& lines, const HashRoutine& hash, const StepDone& stepDone) {
    std::vector<PathHash> hashes(lines.size());
    std::string text = ".\\";
    for (std::size_t line = 0; line < lines.size(); ++line) {
        // Cuts back to the two-character prefix and reuses the buffer, giving the same text as
        // HashedText() without a new string per line.
        text.resize(2);
        text += lines[line];
        hashes[line] = hash(text);
        stepDone();
    }
    return HashKeys(hashes);
}

std::size_t BytesHeld(const NameBase& base) {
    return base.Lines.BytesHeld() + base.Keys.BytesHeld();
}

std::size_t LoadNameBase(NameBase& base, const std::string& listPath, const HashRoutine& hash,
                         const StepDone& stepDone) {
    return LoadNameLists(base, {listPath}, hash, stepDone);
}

std::size_t LoadNameLists(NameBase& base, const std::vector<std::string>& listPaths,
                          const HashRoutine& hash, const StepDone& stepDone) {
    NameBase loaded;
    try {
        for (const std::string& path : listPaths) {
            if (loaded.Lines.empty()) {
                loaded.Lines = ReadListFile(path);
            } else {
                loaded.Lines.Append(ReadListFile(path));
            }
        }
        loaded.Keys = BuildHashKeys(loaded.Lines, hash, stepDone);
    } catch (...) {
        // A load that fails, in a read or in the build, leaves an empty base either way.
        base = NameBase{};
        throw;
    }
    base = std::move(loaded);
    stepDone();
    return base.Keys.RecordCount();
}

std::string UnknownEntryName(PathHash hash) {
    std::string name;
    UnknownEntryNameInto(hash, name);
    return name;
}

void UnknownEntryNameInto(PathHash hash, std::string& name) {
    name.assign(kUnknownEntryFolder);
    name += HexText8(hash);
}

std::string ResolveEntryName(const NameBase& base, PathHash hash) {
    if (const auto line = base.Keys.FirstLine(hash)) {
        return std::string(base.Lines[*line]);
    }
    return UnknownEntryName(hash);
}

std::string HashCalculatorText(const HashRoutine& hash, const std::string& text) {
    const PathHash value = hash(HashedText(text));
    return text.empty() ? std::string() : HexText8(value);
}

} // namespace gritwheel
