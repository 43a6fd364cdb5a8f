#pragma once

#include "namebase/NameBase.h"
#include "platform/FilesBelow.h"

#include <cstdint>
#include <string>
#include <vector>

namespace gritwheel {

struct PackRequest {
    std::string Original; // the archive the tree came from
    std::string Folder;   // the tree, as unpack made it
    std::string NewPath;  // the archive to make
    // Files that name no entry become new entries at the table's end.
    bool Add = false;
    // Every entry laid out again in offset order, without the original's gaps.
    bool Compact = false;
};

struct PackSummary {
    std::uint32_t Unchanged = 0;
    std::uint32_t InPlace = 0;
    std::uint32_t Moved = 0; // to the end
    // With Compact, where every entry is laid out again: the changed ones, neither in place
    // nor moved to the end.
    std::uint32_t LaidOutAgain = 0;
    bool Compacted = false;
    std::uint32_t Added = 0;
    std::uint32_t FromOriginal = 0; // no file in the tree: the stored bytes kept
    std::uint64_t BytesWritten = 0;
    // Files that name no entry and were left out (without Add).
    std::vector<std::string> LeftOut;
    // Links and special files (FIFOs, devices, sockets) in the tree: never followed nor read.
    std::vector<UnreadItem> Unread;
    // How the files added by their paths were hashed, with which separator and why; empty when
    // none was.
    std::string AddedHashing;
    // What was kept as it was without knowing its meaning, and what was computed anew.
    std::vector<std::string> Kept;
    std::vector<std::string> Updated;
};

// What the pack did with the entries, each a count and what it counts ("4 entries unchanged"),
// in the order both programs show them.
std::vector<std::string> EntryCountTexts(const PackSummary& summary);

// The tree's links and special files, each named with what it is: "x.txt (a link, not
// followed)".
std::vector<std::string> UnreadTexts(const PackSummary& summary);

// The tree files a pack holds open from their first reading to the copy, so that one open gives
// the comparison, the CRC and the copy. Beyond them (a large --add) a file is let go and opened
// again for each reading, and refused unless it is still the very file and version first read:
// the usual limit of 1024 open files stays far off.
inline constexpr std::size_t kMostTreeFilesHeld = 256;

// What a pack shows while it works; the desktop program lets its window run meanwhile.
class PackProgress {
public:
    virtual ~PackProgress() = default;
    // `done` of the tree's `count` files have been compared with the archive.
    virtual void Compared(std::uint32_t done, std::uint32_t count) = 0;
    // `done` of the `total` bytes the pack writes are written: the table and the data, not the
    // zeros between pieces, which stay holes.
    virtual void Written(std::uint64_t done, std::uint64_t total) = 0;
};

// Makes NewPath from the original and the tree: unchanged entries and every byte no changed
// entry covers stay as they were; a changed file goes in place when it fits its range, else
// after the archive's end at its alignment. NewPath gets its name only once complete. Raises
// PackRefusal (a change the archive cannot take, the original as the new file), FileError and
// ArchiveTruncated; nothing is left at NewPath then.
PackSummary PackArchive(const PackRequest& request, const NameBase& base, const HashRoutine& hash,
                        PackProgress& progress);

} // namespace gritwheel
