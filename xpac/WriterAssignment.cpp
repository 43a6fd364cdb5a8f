#include "WriterAssignment.h"

#include "platform/AsciiText.h"
#include "platform/Fnv1a.h"
#include "platform/PathParts.h"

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

bool WriterAssignment::Folder::HasFile(std::uint64_t name) {
    if (sorted < files.size()) {
        const auto middle = files.begin() + static_cast<std::ptrdiff_t>(sorted);
        std::sort(middle, files.end());
        std::inplace_merge(files.begin(), middle, files.end());
        sorted = files.size();
    }
    return std::binary_search(files.begin(), files.end(), name);
}

WriterAssignment::WriterAssignment(unsigned writers) : load_(std::max(writers, 1u), 0) {
    folders_[""].key = kFnvStart;
}

unsigned WriterAssignment::LeastLoaded() const {
    return static_cast<unsigned>(std::min_element(load_.begin(), load_.end()) - load_.begin());
}

WriterAssignment::Folder& WriterAssignment::Use(const std::string& entryFolder,
                                                bool& afterAllBefore) {
    if (last_ != nullptr && entryFolder == lastEntryFolder_) {
        return *last_;
    }
    const std::string key = FolderKey(entryFolder);
    auto found = folders_.find(key);
    if (found == folders_.end() || !found->second.used) {
        // Met for the first time as an entry's folder: it and the folders above it may take
        // names that earlier entries gave files.
        Folder* parent = &folders_.at("");
        std::uint64_t above = kFnvStart;
        for (std::size_t i = 0; i < key.size(); ++i) {
            above = FnvOn(above, key[i]);
            if (key[i] != '/') {
                continue;
            }
            if (parent->HasFile(above)) {
                afterAllBefore = true;
            }
            parent->folders.insert(above);
            Folder& level = folders_[key.substr(0, i + 1)];
            level.key = above;
            parent = &level;
        }
        found = folders_.find(key);
        found->second.used = true;
        found->second.writer = LeastLoaded();
    }
    lastEntryFolder_ = entryFolder;
    last_ = &found->second;
    return *last_;
}

WriterAssignment::Choice WriterAssignment::For(const std::string& entryFolder,
                                               const std::string& fileName, std::uint64_t size) {
    Choice choice;
    Folder& folder = Use(entryFolder, choice.AfterAllBefore);
    choice.Writer = folder.writer;

    std::uint64_t name = folder.key;
    for (const char c : fileName) {
        name = FnvOn(name, Folded(c));
    }
    name = FnvOn(name, '/');
    if (!folder.folders.empty() && folder.folders.contains(name)) {
        choice.AfterAllBefore = true;
    }
    if (!folder.bigNames.empty()) {
        if (const auto named = folder.bigNames.find(name); named != folder.bigNames.end()) {
            choice.Writer = named->second;
        }
    }
    if (size >= kBigEntry && !folder.HasFile(name)) {
        choice.Writer = LeastLoaded();
        folder.bigNames.emplace(name, choice.Writer);
    }
    folder.files.push_back(name);
    load_[choice.Writer] += kCostOfAFile + size;
    return choice;
}

} // namespace gritwheel
