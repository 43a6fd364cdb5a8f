#pragma once

#include "TemporaryNameRegistry.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace gritwheel {

class OutputFolder;

// Which file a name held when this run gave it, to tell later whether it still holds it.
struct FileIdentity {
    std::uint64_t Device = 0;
    std::uint64_t Number = 0;
    bool operator==(const FileIdentity&) const = default;
};

// What a name held before NewFile::CommitKeepingOlder (below) gave it the new file: an older
// file, kept under a hidden name beside it, or nothing. Once the new file stays, Drop lets the
// older file go; PutBack takes the new file back where the name still holds it, and gives the
// older file its name again. While an older file is kept, the stop-signal clean-up knows its
// hidden name, by its whole path, and removes it: the name then holds the new file, complete.
// Destroyed before either, a kept file stays under the hidden name, for the stale-name
// clean-up of a later run.
class OlderFile {
public:
    OlderFile(OlderFile&& other) noexcept = default;
    OlderFile& operator=(OlderFile&& other) = delete;
    ~OlderFile() = default;

    // Whether an older file is kept aside, for Drop or PutBack to settle.
    bool Kept() const noexcept { return path_ != nullptr; }
    // The new file stays; the older one goes. `folder` is the folder the file was made in, open
    // again if need be.
    void Drop(const OutputFolder& folder) noexcept;
    // The new file is taken back where the name still holds it, and the older file, if any,
    // gets its name again. Where the name holds something else by now, that stays, and so does
    // a kept older file, for the stale-name clean-up.
    void PutBack(const OutputFolder& folder) noexcept;

private:
    friend class NewFile;
    // Nothing was under the name.
    OlderFile(std::string name, FileIdentity replacement) noexcept;
    OlderFile(std::string name, std::string hidden, std::unique_ptr<const std::string> path,
              FileIdentity replacement, RegisteredTemporaryName registered) noexcept;
    void LetGo() noexcept;

    std::string name_;   // POSIX: both relative to the folder; Windows: the whole path
    std::string hidden_; // empty when nothing was kept
    // Where a kept file stays while registered, so that the registry may point at it.
    std::unique_ptr<const std::string> path_;
    FileIdentity replacement_;
    // Released before the path goes.
    RegisteredTemporaryName registered_;
};

// An output file that gets its name only once its bytes are complete, so that no crash, kill or
// full disk leaves an incomplete file under it, and giving up deletes nothing by name. On Linux
// the data goes to an unnamed file in the folder that Commit links in; elsewhere, or where the
// file system refuses unnamed files, to a temporary name beside it that Commit renames. An old
// file of that name (or a link in its place, never its target) is replaced only by Commit.
// Destroyed without Commit, it leaves the folder as it found it. Raises CannotCreateFile and
// StreamWriteError. No data is forced to disk: as with tar and cp, that is left to the system.
class NewFile {
public:
    // `path` as given, links in its folder part followed.
    explicit NewFile(const std::string& path);
    // The file `name` inside `folder`, which must stay open until the file is done; `path` is
    // the name the errors give.
    NewFile(const OutputFolder& folder, const std::string& name, const std::string& path);
    ~NewFile();
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    int Descriptor() const { return descriptor_; }
    void Write(const void* data, std::size_t count);
    // The new file takes its name for good, replacing whatever held it.
    void Commit();
    // The new file takes its name in a way that can be taken back: where the name is free, or
    // where it holds a regular file that the system can swap with the new one, keeping that
    // older file under a hidden name beside it. The name holds one of the two complete files at
    // every moment. Nullopt, with nothing changed, where the name holds a link, a folder or a
    // device, where the system cannot swap names, or where the stop-signal clean-up has no room
    // for another kept name: Commit then replaces it for good, or destruction drops the new file.
    std::optional<OlderFile> CommitKeepingOlder();

private:
    void Open();
    void OpenUnderTemporaryName();
    void Discard() noexcept;
    // Once the file has its name: marks it done and closes it.
    void CloseCommitted();

    std::string path_;
    const OutputFolder* outputFolder_ = nullptr; // none when made by path
    int folder_ = -1;                            // POSIX: what name_ is relative to
    std::string name_;          // POSIX: relative to folder_; Windows: the whole path
    std::string temporaryName_; // the same way; empty while the file has no name
    RegisteredTemporaryName registered_;
    int descriptor_ = -1;
    bool committed_ = false;
};

// Removes from `folder` the temporary names that a run killed while making a file left behind:
// regular files named exactly as this program names them, by a process that no longer runs.
// Links, folders, look-alike names and names of running processes stay. Best effort: a folder
// that cannot be listed is left as it is, since the run goes on without it. On Windows such a
// name is rare: a temporary file there is deleted on close until it is complete.
void RemoveStaleTemporaryNames(const OutputFolder& folder);

// The process that made a temporary name of this program's form (".xpac-PID-N.tmp"); nullopt
// for any other name.
std::optional<std::uint64_t> MakerOfTemporaryName(std::string_view name);

// How new files start where the system allows a choice. The default is the first way that
// works: unnamed, linked in directly or else through /proc; the environment variable
// GRITWHEEL_NAMED_TEMPORARY_FILES makes it a temporary name. Tests choose each way.
enum class NewFileWay { Unnamed, UnnamedLinkedThroughProc, UnderTemporaryName };
void ChooseNewFileWay(NewFileWay way);
// Back to the default.
void ChooseDefaultNewFileWay();

} // namespace gritwheel
