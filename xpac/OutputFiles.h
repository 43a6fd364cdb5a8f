#pragma once

#include "platform/FileErrors.h"
#include "platform/OutputFolder.h"
#include "platform/RangeCopy.h"

#include <cstdint>
#include <list>
#include <optional>
#include <string>
#include <system_error>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

// The output tree's file calls: its folders and each entry's file.
namespace gritwheel {

class InputFile;

// Makes sure folders exist, creating missing ones from the top down; remembers what exists so
// that each folder costs one system call per run.
//
// Made with an output root, it also opens the folders below that root, each inside its parent
// and never through a link, and keeps the most recent of them open, so that a folder swapped
// for a link during the run is not followed either.
class FolderChain {
public:
    FolderChain() = default;
    explicit FolderChain(std::string outRoot, std::size_t foldersKeptOpen = kFoldersKeptOpen)
        : foldersKeptOpen_(foldersKeptOpen), outRoot_(std::move(outRoot)) {}

    // Makes the folder and any missing above it; false when one of them could not be made.
    bool Ensure(const std::string& folder);

    // The folder `entryFolder` (relative to the output root, ending in the separator or empty)
    // made and open; valid until the next call. Raises CannotCreateFile naming `forFile`.
    const OutputFolder& Below(const std::string& entryFolder, const std::string& forFile);

    // Runs `make` in the folder as Below gives it. Where it fails because a folder held open
    // was removed meanwhile (another run into the same output took back an empty folder it
    // had made), the folders are opened again, made where missing, and `make` runs once more.
    template <class Make>
    decltype(auto) InFolder(const std::string& entryFolder, const std::string& forFile,
                            Make&& make) {
        try {
            return make(Below(entryFolder, forFile));
        } catch (const FileError&) {
            if (!ForgetRemovedFolders()) {
                throw;
            }
        }
        return make(Below(entryFolder, forFile));
    }

    // A folder this chain made below the root: its parent's path relative to the root, as
    // Below takes it, and its name.
    struct MadeFolder {
        std::string Parent;
        std::string Name;
        FolderIdentity Identity;
    };
    // The folders made since the last call, when made with `recordMade`.
    std::vector<MadeFolder> TakeMadeFolders() { return std::exchange(made_, {}); }
    void RecordMadeFolders() { recordMade_ = true; }
    // From now on, folders are only opened: a missing one is refused rather than made.
    void StopMaking() { making_ = false; }

    // How many folders below the root stay open at most.
    static constexpr std::size_t kFoldersKeptOpen = 64;

private:
    // True, with every folder below the root let go, when one of those held was removed.
    bool ForgetRemovedFolders();
    void TrimOpenFolders();
    const OutputFolder& Root(const std::string& forFile);
    const OutputFolder& Open(const std::string& entryFolder, const std::string& forFile);

    std::unordered_set<std::string> known_;
    std::error_code lastError_;
    std::size_t foldersKeptOpen_ = kFoldersKeptOpen;
    bool recordMade_ = false;
    bool making_ = true;
    std::vector<MadeFolder> made_;
    // The folders, by path, cleared of what killed runs left, or made by this chain.
    std::unordered_set<std::string> swept_;

    std::string outRoot_;
    std::optional<OutputFolder> root_;
    // Most recently used first, each under its path relative to the root.
    std::list<std::pair<std::string, OutputFolder>> open_;
    std::unordered_map<std::string, std::list<std::pair<std::string, OutputFolder>>::iterator>
        openByName_;
    // The folder of the previous call, open at the front of the list.
    std::string lastEntryFolder_;
    const OutputFolder* lastFolder_ = nullptr;
};

// Writes `size` bytes of the archive from absolute `offset` into a new file `name` of an open
// folder, reading through a window that the run keeps over its archive, and replacing any old
// file only once the new one is complete; `outPath` is the name the errors give. The archive's
// read position is not moved. `progress` hears of a long copy's bytes. Raises
// CannotCreateFile, StreamReadError and StreamWriteError.
void SaveEntryRange(const OutputFolder& folder, const std::string& name, const std::string& outPath,
                    const InputFile& archive, std::uint64_t offset, std::uint64_t size,
                    ReadWindow& window, const CopyProgress& progress = {});

} // namespace gritwheel
