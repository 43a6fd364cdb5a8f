#pragma once

#include "Interruption.h"

#include <string>

namespace gritwheel {

class OutputFolder;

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
    void Commit();

private:
    void Open();
    void OpenUnderTemporaryName();
    void Discard() noexcept;

    std::string path_;
    int folder_ = -1;           // POSIX: what name_ is relative to
    std::string name_;          // POSIX: relative to folder_; Windows: the whole path
    std::string temporaryName_; // the same way; empty while the file has no name
    RegisteredTemporaryName registered_;
    int descriptor_ = -1;
    bool committed_ = false;
};

// How new files start where the system allows a choice. The default is the first way that
// works: unnamed, linked in directly or else through /proc; the environment variable
// GRITWHEEL_NAMED_TEMPORARY_FILES makes it a temporary name. Tests choose each way.
enum class NewFileWay { Unnamed, UnnamedLinkedThroughProc, UnderTemporaryName };
void ChooseNewFileWay(NewFileWay way);
// Back to the default.
void ChooseDefaultNewFileWay();

} // namespace gritwheel
