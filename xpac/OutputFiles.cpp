#include "OutputFiles.h"

#include "platform/FileErrors.h"
#include "platform/Folders.h"
#include "platform/NewFile.h"
#include "platform/PathParts.h"

#include <algorithm>
#include <cerrno>
#include <vector>

namespace gritwheel {

bool FolderChain::Ensure(const std::string& folder) {
    std::string dir = folder;
    if (!dir.empty() && EndsFolderPart(dir.back())) {
        dir.pop_back();
    }
    if (IsTopOfFolderChain(dir)) {
        return true;
    }
    if (known_.contains(dir)) {
        return true;
    }
    const std::string parent = FolderPart(dir);
    if (parent != dir && !parent.empty() && !Ensure(parent)) {
        return false;
    }
    if (!MakeFolder(dir)) {
        lastError_ = LastFolderError();
        return false;
    }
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
    lastFolder_ = &Open(entryFolder, forFile);
    lastEntryFolder_ = entryFolder;
    // A kill cannot be caught: the next run into a folder removes what a killed one left there.
    if (swept_.insert(lastFolder_->Path()).second) {
        RemoveStaleTemporaryNames(*lastFolder_);
    }
    return *lastFolder_;
}

bool FolderChain::ForgetRemovedFolders() {
    const bool removed = std::any_of(open_.begin(), open_.end(),
                                     [](const auto& folder) { return folder.second.Removed(); });
    if (removed) {
        openByName_.clear();
        open_.clear();
        lastFolder_ = nullptr;
    }
    return removed;
}

const OutputFolder& FolderChain::Open(const std::string& entryFolder, const std::string& forFile) {
    // Empty and "." parts name the folder they are in.
    std::string key;
    std::vector<std::string> parts;
    ForEachFolderPart(entryFolder, [&](std::string_view part) {
        if (part == "..") { // the names that reach here stay inside; this one would not
            throw CannotCreateFile(forFile, std::make_error_code(std::errc::permission_denied));
        }
        key += part;
        key += kPathSeparator;
        parts.emplace_back(part);
    });
    if (parts.empty()) {
        return Root(forFile);
    }
    if (const auto found = openByName_.find(key); found != openByName_.end()) {
        open_.splice(open_.begin(), open_, found->second);
        return open_.front().second;
    }
    // From the deepest folder still open down to this one.
    std::size_t depth = parts.size();
    std::string parentKey = key;
    const OutputFolder* parent = nullptr;
    while (depth > 0 && parent == nullptr) {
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
        bool made = false;
        held.emplace(making_ ? parent->Child(parts[depth], forFile, &made)
                             : parent->ExistingChild(parts[depth], forFile));
        if (made && recordMade_) {
            made_.push_back({parentKey, parts[depth], held->Identity()});
        }
        if (made) {
            swept_.insert(held->Path()); // nothing in it to remove
        }
        parent = &*held;
        if (depth + 1 < parts.size()) {
            // Kept too: the next entry is likely to be a sibling.
            parentKey += parts[depth];
            parentKey += kPathSeparator;
            open_.emplace_front(parentKey, std::move(*held));
            openByName_[parentKey] = open_.begin();
            parent = &open_.front().second;
            // As it goes, so that a deep path holds no more than a shallow one.
            TrimOpenFolders();
        }
    }
    open_.emplace_front(key, std::move(*held));
    openByName_[key] = open_.begin();
    TrimOpenFolders();
    return open_.front().second;
}

void FolderChain::TrimOpenFolders() {
    // The front, the folder in use, always stays.
    while (open_.size() > std::max<std::size_t>(foldersKeptOpen_, 1)) {
        openByName_.erase(open_.back().first);
        open_.pop_back();
    }
}

void SaveEntryRange(const OutputFolder& folder, const std::string& name, const std::string& outPath,
                    const InputFile& archive, std::uint64_t offset, std::uint64_t size,
                    ReadWindow& window, const CopyProgress& progress) {
    NewFile file(folder, name, outPath);
    if (size != 0) {
        CopyRange(archive, offset, size, file, window, progress);
    }
    file.Commit();
}

} // namespace gritwheel
