#include "xpac/WriterUndoLog.h"

#include "platform/NewFile.h"
#include "platform/PathParts.h"
#include "support/CoreFixture.h"
#include "xpac/OutputFiles.h"

#include <gtest/gtest.h>
#include <optional>

namespace gritwheel {
namespace {

using testing::TempFolder;

// One writer's folders and what it must take back.
struct Writer {
    explicit Writer(const std::string& outRoot) : folders(outRoot) { folders.RecordMadeFolders(); }
    FolderChain folders;
    WriterUndoLog undo{folders};
};

std::string Folder(const std::string& name) {
    return name.empty() ? name : name + kPathSeparator;
}

// Makes job `job`'s file as a writer does, where it can be taken back.
void Make(Writer& writer, std::uint32_t job, const std::string& entryFolder,
          const std::string& name, const std::string& data, const std::string& outRoot) {
    const std::string outPath = outRoot + entryFolder + name;
    writer.folders.InFolder(entryFolder, outPath, [&](const OutputFolder& folder) {
        NewFile file(folder, name, outPath);
        file.Write(data.data(), data.size());
        std::optional<OlderFile> older = file.CommitKeepingOlder();
        ASSERT_TRUE(older) << outPath;
        writer.undo.NameGiven(job, entryFolder, outPath, std::move(*older));
    });
    writer.undo.FoldersMadeFor(job);
}

// Two writers made files and folders, the folders of one inside the other's; jobs 1 and 2 are
// confirmed. What jobs 3 and 4 made goes, and so does each folder made for
// them once emptied, whichever writer made the folder inside it.
TEST(WriterUndoLogTest, RollBackTakesBackWhatCameAfterTheConfirmedJobsDeepestFirst) {
    const TempFolder folder;
    const std::string outRoot = folder.Path().string() + kPathSeparator + "game" + kPathSeparator;
    std::filesystem::create_directory(folder.Path() / "game");
    testing::WriteFile(folder / "game/old.txt", "older");
    Writer first(outRoot);
    Writer second(outRoot);
    Make(first, 1, Folder("x"), "1.txt", "job 1", outRoot);
    Make(second, 2, Folder("x") + Folder("y"), "2.txt", "job 2", outRoot);
    Make(first, 3, Folder("w"), "3.txt", "job 3", outRoot);
    Make(second, 4, Folder("w") + Folder("v"), "4.txt", "job 4", outRoot);
#ifndef _WIN32
    // Given twice after the confirmed jobs: the name gets what it held before the first.
    Make(second, 5, "", "old.txt", "job 5", outRoot);
    Make(second, 6, "", "old.txt", "job 6", outRoot);
    // Given again after a confirmed job: it gets that job's file back.
    Make(first, 7, Folder("x"), "1.txt", "job 7", outRoot);
#endif
    first.undo.Confirmed(2);
    second.undo.Confirmed(2);
    WriterUndoLog::RollBack({&first.undo, &second.undo}, 2);
    EXPECT_EQ(testing::TreeSnapshot(folder.Path() / "game"),
              (testing::Tree{{"old.txt", "older"},
                             {"x/", ""},
                             {"x/1.txt", "job 1"},
                             {"x/y/", ""},
                             {"x/y/2.txt", "job 2"}}));
}

// Once every job stays, the older files kept aside go and what was made stays.
TEST(WriterUndoLogTest, ConfirmingEveryJobDropsTheOlderFilesAndKeepsWhatWasMade) {
    const TempFolder folder;
    const std::string outRoot = folder.Path().string() + kPathSeparator + "game" + kPathSeparator;
    std::filesystem::create_directory(folder.Path() / "game");
    testing::WriteFile(folder / "game/old.txt", "older");
    Writer writer(outRoot);
    Make(writer, 1, Folder("x"), "1.txt", "job 1", outRoot);
#ifndef _WIN32
    Make(writer, 2, "", "old.txt", "job 2", outRoot);
#endif
    writer.undo.ConfirmAll();
#ifdef _WIN32
    const std::string replaced = "older";
#else
    const std::string replaced = "job 2";
#endif
    EXPECT_EQ(testing::TreeSnapshot(folder.Path() / "game"),
              (testing::Tree{{"old.txt", replaced}, {"x/", ""}, {"x/1.txt", "job 1"}}));
}

} // namespace
} // namespace gritwheel
