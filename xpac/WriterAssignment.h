#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace gritwheel {

// Which writer makes each entry's file. Every entry of one folder goes to the same writer, but
// for a big entry whose name is new to the run, which goes to the writer with the least work:
// on one writer, big files of one folder would be copied one after another. Every entry of one
// name goes to the same writer, so later duplicates are made after the earlier. An entry whose
// file takes a name that an earlier entry used as a folder, or whose folder takes a name that
// an earlier entry used as a file, must wait until every entry before it is done: only then
// does it meet the tree a single writer would have left.
class WriterAssignment {
public:
    explicit WriterAssignment(unsigned writers);

    struct Choice {
        unsigned Writer = 0;
        bool AfterAllBefore = false;
    };
    // `entryFolder` relative to the output root, ending in the separator or empty.
    Choice For(const std::string& entryFolder, const std::string& fileName, std::uint64_t size);

    // Entries of this size or more may leave their folder's writer.
    static constexpr std::uint64_t kBigEntry = std::uint64_t{4} << 20;

private:
    std::unordered_map<std::string, unsigned> writerOfFolder_;
    // Keys by a 64-bit hash of their text: a collision only makes an entry wait needlessly.
    std::unordered_set<std::uint64_t> folders_; // every folder used and those above them
    std::unordered_set<std::uint64_t> files_;
    // The names whose first entry was big, by the same key, and the writer they went to.
    std::unordered_map<std::uint64_t, unsigned> writerOfName_;
    std::vector<std::uint64_t> load_;
};

// A folder path's key: its parts without empty and "." ones, each ended by "/", letters
// folded and other bytes above 0x7F merged, so that names a file system may take for the same
// (by case, or by its own folding) share a key. Sharing too much costs only some speed.
std::string FolderKey(const std::string& entryFolder);

} // namespace gritwheel
