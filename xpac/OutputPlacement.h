#pragma once

#include "namebase/NameBase.h"
#include "platform/OutputFolder.h"

#include <cstdint>
#include <list>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace gritwheel {

class InputFile;
class ReadWindow;

// The output root of a run: the archive's folder + its file name cut before the first dot +
// the separator; "<file name>_unpacked" when the name has nothing before a dot.
std::string OutRoot(const std::string& archivePath);

// An archive-relative name in the host's path form (both "/" and "\" are separators here).
std::string EntryPath(const std::string& resolvedName);
std::string EntryFolder(const std::string& entryPath);

// The two path forms the name rules know. The rules take the form as a parameter so that
// both can be checked on either host; the run uses the host's.
enum class PathForm { Posix, Windows };
#ifdef _WIN32
inline constexpr PathForm kHostPathForm = PathForm::Windows;
#else
inline constexpr PathForm kHostPathForm = PathForm::Posix;
#endif

// The longest file or folder name (NAME_MAX on Linux, the same on Windows), and the longest
// whole path, its terminating NUL not counted, that each form's file calls take.
inline constexpr std::size_t kLongestNamePart = 255;
std::size_t LongestPathOf(PathForm form);

// False for a name that would leave the output root: a ".." part, and in the Windows form a
// drive prefix, a ":" or a leading "\\" (UNC and device paths).
bool StaysInsideOutRoot(std::string_view resolvedName, PathForm form = kHostPathForm);

// True when the name can be written below an output root of `outRootLength` bytes as it
// stands: it stays inside, no part is longer than the form allows and the whole path fits.
// In the Windows form a part must also not be a device name (CON, PRN, AUX, NUL, COM1-9,
// LPT1-9, CONIN$, CONOUT$, with any extension, in any case), end in a dot or a space, or
// hold <>:"|?* or a control byte. In the POSIX form every other byte is legal as it stands.
// A name in the unknown entries' own folder "__Unknown" (any case in the Windows form) is not.
// Empty parts are left alone, so an empty name or one ending in a separator still fails as
// a file that cannot be created.
bool CanWriteAsItStands(std::string_view resolvedName, std::size_t outRootLength,
                        PathForm form = kHostPathForm);

struct ResolvedEntryName {
    std::string Name;
    bool Known = false;
};

// The base's name for the hash, or its "__Unknown/" name when the base lacks it or its name
// cannot be written below `outRoot` as it stands.
ResolvedEntryName ResolveOutputName(const NameBase& base, PathHash hash,
                                    const std::string& outRoot);

bool FolderExists(const std::string& path);

// Makes sure folders exist, creating missing ones from the top down; remembers what exists so
// that each folder costs one system call per run.
//
// Made with an output root, it also opens the folders below that root, each inside its parent
// and never through a link, and keeps the most recent of them open, so that a folder swapped
// for a link during the run is not followed either.
class FolderChain {
public:
    FolderChain() = default;
    explicit FolderChain(std::string outRoot) : outRoot_(std::move(outRoot)) {}

    bool Ensure(const std::string& folder);
    // The system's reason why the last folder that could not be made was refused.
    int LastError() const { return lastError_; }

    // The folder `entryFolder` (relative to the output root, ending in the separator or empty)
    // made and open; valid until the next call. Raises CannotCreateFile naming `forFile`.
    const OutputFolder& Below(const std::string& entryFolder, const std::string& forFile);

    // How many folders below the root stay open at most.
    static constexpr std::size_t kFoldersKeptOpen = 64;

private:
    const OutputFolder& Root(const std::string& forFile);
    const OutputFolder& Open(const std::string& entryFolder, const std::string& forFile);

    std::unordered_set<std::string> known_;
    int lastError_ = 0;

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

// Writes `size` bytes of the archive from absolute `offset` into a new file `outPath`,
// replacing any old file only once the new one is complete. The archive's read position is
// not moved. Raises CannotCreateFile, StreamReadError and StreamWriteError.
void SaveEntryRange(const std::string& outPath, const InputFile& archive, std::uint64_t offset,
                    std::uint64_t size);
// The same, reading through a window that a run keeps over its archive.
void SaveEntryRange(const std::string& outPath, const InputFile& archive, std::uint64_t offset,
                    std::uint64_t size, ReadWindow& window);
// The same into the file `name` of an open folder; `outPath` is the name the errors give.
void SaveEntryRange(const OutputFolder& folder, const std::string& name, const std::string& outPath,
                    const InputFile& archive, std::uint64_t offset, std::uint64_t size,
                    ReadWindow& window);

} // namespace gritwheel
