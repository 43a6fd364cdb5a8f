#pragma once

#include "namebase/NameBase.h"
#include "platform/InputFile.h"
#include "platform/RangeCopy.h"
#include "xpac/ArchiveBuilder.h"
#include "xpac/UnpackRun.h"

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace gritwheel::testing {

// A fresh folder below the system's temporary folder, removed with everything in it.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    // The path of `name` ("/" between its parts) inside the folder, in the host's path form.
    std::string operator/(const std::string& name) const {
        return (path_ / std::filesystem::path(name).make_preferred()).string();
    }

private:
    std::filesystem::path path_;
};

void WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);
// A sparse file of `size` bytes holding `pieces` at their offsets; cheap at any size.
void WriteSparseFile(const std::string& path, std::uint64_t size,
                     const std::vector<std::pair<std::uint64_t, std::string>>& pieces);

// Every regular file below `folder`, by path relative to it, with its content.
std::map<std::string, std::string> FilesBelow(const std::filesystem::path& folder);
// Every entry (files and folders) directly in `folder`, by name.
std::vector<std::string> NamesIn(const std::filesystem::path& folder);

// The system's codes for the failures the tests provoke.
#ifdef _WIN32
inline constexpr int kNoSuchFile = 2;   // ERROR_FILE_NOT_FOUND
inline constexpr int kNoSuchFolder = 3; // ERROR_PATH_NOT_FOUND
inline constexpr int kIsAFolder = 5;    // ERROR_ACCESS_DENIED
#else
inline constexpr int kNoSuchFile = ENOENT;
inline constexpr int kNoSuchFolder = ENOENT;
inline constexpr int kIsAFolder = EISDIR;
#endif

// The stand-in routine, bound from the built library as the programs bind it.
const HashRoutine& LibraryHash();
// The hash an archive stores for a path: the routine's result for ".\" + path.
PathHash PathHashOf(const std::string& path);

// The list's lines of `text`, split as a list file's bytes are.
NameList SplitLines(std::string_view text);

// Lines joined with LF, the last one ending the file.
std::string ListText(const std::vector<std::string>& lines);
NameBase NameBaseOf(const std::vector<std::string>& lines);

struct Row {
    std::uint32_t Index = 0;
    std::uint32_t Count = 0;
    std::string Name;
    bool Known = false;
    XpacEntry Entry;
};

// Records what a run shows.
class RecordingSink : public UnpackSink {
public:
    void EntryStarting(const EntryReport& report) override;
    void BytesDone(std::uint64_t done, std::uint64_t total) override {
        bytesDone.emplace_back(done, total);
    }
    void EntryDone(const EntryReport& report) override { entriesDone.push_back(report.Index); }
    void RunEnded(RunOutcome outcome) override { ended.push_back(outcome); }

    std::vector<Row> rows;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> bytesDone;
    std::vector<std::uint32_t> entriesDone;
    std::vector<RunOutcome> ended;
};

// An entry's range saved into a new file named by its path, through a window of its own or the
// one given, as the run saves it into an open folder.
void SaveEntryRange(const std::string& outPath, const InputFile& archive, std::uint64_t offset,
                    std::uint64_t size);
void SaveEntryRange(const std::string& outPath, const InputFile& archive, std::uint64_t offset,
                    std::uint64_t size, ReadWindow& window);

#ifndef _WIN32
enum class ChildResult { Completed, StreamWriteFailed, OtherFileError, OtherFailure };

// Runs `work` in a child process whose files may not grow beyond `limit` bytes, so that a
// write fails as on a full disk.
ChildResult RunWithFileSizeLimit(std::uint64_t limit, const std::function<void()>& work);
#endif

// Every file and folder below `folder` (symbolic links as their target text), by relative path,
// files with their contents; `skipped` and what lies below it are left out.
std::map<std::string, std::string> TreeSnapshot(const std::filesystem::path& folder,
                                                const std::filesystem::path& skipped = {});

#ifndef _WIN32
// What a child process reported: the text `work` returned, or "exception: " + the message of
// what it threw, or "ended by signal N".
struct ChildReport {
    bool Returned = false;
    std::string Text;
};
ChildReport RunInChild(const std::function<std::string()>& work);

bool RunningAsRoot();
// Whether a child may take a mount namespace of its own (root with the right to mount).
bool ChildCanMount();
// In a child only: a mount namespace of its own, so that mounts end with the child.
void EnterPrivateMountNamespace();
void MountSmallFileSystem(const std::string& folder, std::size_t bytes);
void MakeReadOnly(const std::string& folder);
// As the unprivileged user "nobody" for the rest of the child's life.
void BecomeNobody();
// The process's open file descriptors.
std::size_t OpenDescriptorCount();
#endif

} // namespace gritwheel::testing
