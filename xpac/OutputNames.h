#pragma once

#include "namebase/NameBase.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// Where an entry goes below its output root: name rules only, no file calls.
namespace gritwheel {

// The output root of a run: the archive's folder + its file name cut before the first dot +
// the separator; "<file name>_unpacked" when the name has nothing before a dot.
std::string OutRoot(const std::string& archivePath);
// The output root of a run that writes below `outputFolder` instead of beside the archive: the
// same name, made in that folder.
std::string OutRootIn(const std::string& outputFolder, const std::string& archivePath);

// An archive-relative name in the host's path form (both "/" and "\" are separators here).
std::string EntryPath(const std::string& resolvedName);
std::string EntryFolder(const std::string& entryPath);

// Where one entry's file goes: EntryFolder and the file part of its EntryPath, and the output
// path made of them. Filled again for every entry, its texts keep their room.
struct EntryPlace {
    // Relative to the output root, without the empty and "." parts: the folders the file is
    // made in, each part followed by the separator.
    std::string Folder;
    std::string FileName;
    std::string OutPath; // as the name gives it, for the texts
};
void PlaceEntry(const std::string& outRoot, std::string_view resolvedName, EntryPlace& place);
// The file an entry's name is written to, relative to the output root: the Folder and
// FileName of its place. Reading a tree back looks for the entry's file here.
std::string PlacedPath(std::string_view resolvedName);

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

// The base's line for the hash when its name can be written below an output root of
// `outRootLength` bytes as it stands; none when the entry goes by its "__Unknown/" name.
std::optional<std::size_t> WritableNameLine(const NameBase& base, PathHash hash,
                                            std::size_t outRootLength);
// The base's name for the hash, or its "__Unknown/" name when the base lacks it or its name
// cannot be written below `outRoot` as it stands.
ResolvedEntryName ResolveOutputName(const NameBase& base, PathHash hash,
                                    const std::string& outRoot);
// The same into `resolved`, whose text keeps its room from entry to entry.
void ResolveOutputNameInto(const NameBase& base, PathHash hash, const std::string& outRoot,
                           ResolvedEntryName& resolved);

} // namespace gritwheel
