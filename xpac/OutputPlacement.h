#pragma once

#include "namebase/NameBase.h"

#include <cstdint>
#include <string>
#include <unordered_set>

namespace gritwheel {

class InputFile;
class ReadWindow;

// The output root of a run: the archive's folder + its file name cut before the first dot +
// the separator; "<file name>_unpacked" when the name has nothing before a dot.
std::string OutRoot(const std::string& archivePath);

// An archive-relative name in the host's path form (both "/" and "\" are separators here).
std::string EntryPath(const std::string& resolvedName);
std::string EntryFolder(const std::string& entryPath);

// False for a name that would leave the output root: a ".." part, and on Windows a drive
// prefix, a ":" or a leading "\\".
bool StaysInsideOutRoot(const std::string& resolvedName);

struct ResolvedEntryName {
    std::string Name;
    bool Known = false;
};

// The base's name for the hash, or its "__Unknown/" name when the base lacks it or its name
// would leave the output root.
ResolvedEntryName ResolveOutputName(const NameBase& base, PathHash hash);

bool FolderExists(const std::string& path);

// Makes sure folders exist, creating missing ones from the top down; remembers what exists so
// that each folder costs one system call per run.
class FolderChain {
public:
    bool Ensure(const std::string& folder);

private:
    std::unordered_set<std::string> known_;
};

// Writes `size` bytes of the archive from absolute `offset` into a new file `outPath`,
// replacing any old file only once the new one is complete. The archive's read position is
// not moved. Raises CannotCreateFile, StreamReadError and StreamWriteError.
void SaveEntryRange(const std::string& outPath, const InputFile& archive, std::uint64_t offset,
                    std::uint64_t size);
// The same, reading through a window that a run keeps over its archive.
void SaveEntryRange(const std::string& outPath, const InputFile& archive, std::uint64_t offset,
                    std::uint64_t size, ReadWindow& window);

} // namespace gritwheel
