#include "WriterUndoLog.h"

#include "platform/FileErrors.h"
#include "platform/PathParts.h"

#include <algorithm>
#include <utility>

namespace gritwheel {

void WriterUndoLog::NameGiven(std::uint32_t job, const std::string& entryFolder,
                              const std::string& outPath, OlderFile older) {
    given_.push_back({job, entryFolder, outPath, std::move(older)});
}

void WriterUndoLog::FoldersMadeFor(std::uint32_t job) {
    for (FolderChain::MadeFolder& folder : folders_.TakeMadeFolders()) {
        made_.push_back({job, std::move(folder)});
    }
}

void WriterUndoLog::Drop(GivenName& name) {
    if (!name.older.Kept()) {
        return; // nothing to let go of, and no folder to open for it
    }
    try {
        name.older.Drop(folders_.Below(name.entryFolder, name.outPath));
    } catch (const FileError&) {
        // A folder gone meanwhile took the older file with it.
    }
}

void WriterUndoLog::Confirmed(std::uint32_t job) {
    while (!given_.empty() && given_.front().job <= job) {
        Drop(given_.front());
        given_.pop_front();
    }
    while (!made_.empty() && made_.front().job <= job) {
        made_.pop_front();
    }
}

void WriterUndoLog::ConfirmAll() {
    folders_.StopMaking();
    for (GivenName& name : given_) {
        Drop(name);
    }
    given_.clear();
    made_.clear();
}

void WriterUndoLog::RollBack(const std::vector<WriterUndoLog*>& logs, std::uint32_t confirmed) {
    struct FolderToRemove {
        WriterUndoLog* log;
        const FolderChain::MadeFolder* folder;
        std::size_t depth;
    };
    std::vector<FolderToRemove> folders;
    for (WriterUndoLog* log : logs) {
        // A folder gone meanwhile (another run took it back) holds nothing of this run's.
        log->folders_.StopMaking();
        for (auto given = log->given_.rbegin(); given != log->given_.rend(); ++given) {
            if (given->job <= confirmed) {
                log->Drop(*given);
                continue;
            }
            try {
                given->older.PutBack(log->folders_.Below(given->entryFolder, given->outPath));
            } catch (const FileError&) {
                // A folder that cannot be opened again holds no name this run could take back.
                continue;
            }
        }
        log->given_.clear();
        for (const MadeFolder& made : log->made_) {
            if (made.job > confirmed) {
                const std::string& parent = made.folder.Parent;
                folders.push_back({log, &made.folder,
                                   static_cast<std::size_t>(
                                       std::count(parent.begin(), parent.end(), kPathSeparator))});
            }
        }
    }
    std::stable_sort(
        folders.begin(), folders.end(),
        [](const FolderToRemove& a, const FolderToRemove& b) { return a.depth > b.depth; });
    for (const FolderToRemove& remove : folders) {
        try {
            remove.log->folders_.Below(remove.folder->Parent, remove.folder->Parent)
                .RemoveEmptyChild(remove.folder->Name, remove.folder->Identity);
        } catch (const FileError&) {
            // A folder that cannot be opened again holds no folder this run could take back.
            continue;
        }
    }
    for (WriterUndoLog* log : logs) {
        log->made_.clear();
    }
}

} // namespace gritwheel
