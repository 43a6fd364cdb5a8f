/*
 * Picks a writer for each entry from what earlier calls left behind, so entries must come in
 * archive order. The folder's key gives the default writer, hashes of folder and file names then
 * reveal clashes and repeats, and the chosen writer's load grows for later choices.
 */
#include "WriterAssignment.h"

#include "platform/PathParts.h"
#include "platform/TextKeys.h"

#include <algorithm>

namespace gritwheel {

namespace {
char Folded(char c) {
    return static_cast<unsigned char>(c) >= 0x80 ? '\x80' : AsciiLower(c);
}

// A file's own cost beside its bytes: its creation.
constexpr std::uint64_t kCostOfAFile = 64 * 1024;
} // namespace

std::string FolderKey(const std::string& entryFolder) {
    std::string key;
    key.reserve(entryFolder.size() + 1);
    ForEachFolderPart(entryFolder, [&key](std::string_view part) {
        for (const char c : part) {
            key += Folded(c);
        }
        key += '/';
    });
    return key;
}

// At least one load, so that the search for the least never yields the end.
WriterAssignment::WriterAssignment(unsigned writers) : load_(std::max(writers, 1u), 0) {}

WriterAssignment::Choice WriterAssignment::For(const std::string& entryFolder,
                                               const std::string& fileName, std::uint64_t size) {
    Choice choice;
    const std::string folder = FolderKey(entryFolder);
    auto found = writerOfFolder_.find(folder);
    if (found == writerOfFolder_.end()) {
        // A new folder goes to the writer with the least work so far.
        const auto least = std::min_element(load_.begin(), load_.end());
        found = writerOfFolder_.emplace(folder, static_cast<unsigned>(least - load_.begin())).first;
        // Hashes each leading folder in one pass: "a/b/" is checked and stored as "a/" and then
        // "a/b/".
        std::uint64_t above = kFnvStart;
        for (const char c : folder) {
            above = FnvOn(above, c);
            if (c != '/') {
                continue;
            }
            if (files_.contains(above)) {
                choice.AfterAllBefore = true;
            }
            folders_.insert(above);
        }
    }
    choice.Writer = found->second;

    std::uint64_t fileHash = Fnv64(folder);
    for (const char c : fileName) {
        fileHash = FnvOn(fileHash, Folded(c));
    }
    // The closing "/" gives a file the form of a folder's key, so file "a/b" meets folder "a/b/".
    fileHash = FnvOn(fileHash, '/');
    if (folders_.contains(fileHash)) {
        choice.AfterAllBefore = true;
    }
    if (!writerOfName_.empty()) {
        if (const auto named = writerOfName_.find(fileHash); named != writerOfName_.end()) {
            choice.Writer = named->second;
        }
    }
    // Only a name's first entry may move; a big repeat stays with the writer that has the earlier
    // one.
    if (files_.insert(fileHash).second && size >= kBigEntry) {
        const auto least = std::min_element(load_.begin(), load_.end());
        choice.Writer = static_cast<unsigned>(least - load_.begin());
        writerOfName_.emplace(fileHash, choice.Writer);
    }
    load_[choice.Writer] += kCostOfAFile + size;
    return choice;
}

} // namespace gritwheel
