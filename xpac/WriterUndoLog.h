#pragma once

#include "OutputFiles.h"
#include "platform/NewFile.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace gritwheel {

// What one writer must take back if the run gives up on the jobs it made: the names it gave,
// each with what the name held before, and the folders it made, each under the number of the
// job it was made for. Once a job is confirmed, what it made stays: its older files go and the
// log forgets it. Kept by the writer's thread, and by the run's once the writer has ended.
class WriterUndoLog {
public:
    // `folders` is the writer's own, in which it made what the log holds.
    explicit WriterUndoLog(FolderChain& folders) : folders_(folders) {}
    WriterUndoLog(const WriterUndoLog&) = delete;
    WriterUndoLog& operator=(const WriterUndoLog&) = delete;

    // The job's file took its name in `entryFolder` (relative to the output root; `outPath`
    // is the name the errors give), over `older`.
    void NameGiven(std::uint32_t job, const std::string& entryFolder, const std::string& outPath,
                   OlderFile older);
    // The folders the writer's chain made since the last call were made for the job.
    void FoldersMadeFor(std::uint32_t job);
    // Every job up to this one stays.
    void Confirmed(std::uint32_t job);
    // Every job stays. Folders are no longer made from here on: one gone meanwhile holds
    // nothing of the run's.
    void ConfirmAll();

    // Takes back what the logs hold for the jobs after `confirmed`: each name that still holds
    // the file the run gave it, the latest first, gets back what it held before (so a name
    // given twice gets what it held before the earlier one); then each folder made, where it
    // is still empty and still the folder made, the deepest first over all the logs, so that a
    // folder emptied of its own folders goes too. What the confirmed jobs made stays.
    static void RollBack(const std::vector<WriterUndoLog*>& logs, std::uint32_t confirmed);

private:
    struct GivenName {
        std::uint32_t job;
        std::string entryFolder;
        std::string outPath;
        OlderFile older;
    };
    struct MadeFolder {
        std::uint32_t job;
        FolderChain::MadeFolder folder;
    };
    // The name's older file goes, once its job stays.
    void Drop(GivenName& name);

    FolderChain& folders_;
    // Both in job order.
    std::deque<GivenName> given_;
    std::deque<MadeFolder> made_;
};

} // namespace gritwheel
