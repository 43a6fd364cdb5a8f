#pragma once

#include <cstddef>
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
//
// What it keeps is kept folder by folder, so that an entry in the folder of the entry before it
// costs no lookup: entries come folder by folder.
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
    // Names are kept by a 64-bit hash of their key (FolderKey's folding, a file's name taken as
    // a folder below its own): a collision only makes an entry wait or stay needlessly.
    struct Folder {
        std::uint64_t key = 0;
        bool used = false; // entries go into it, on `writer`
        unsigned writer = 0;
        // Its files in the order met; the first `sorted` of them in order, for the rare lookup.
        std::vector<std::uint64_t> files;
        std::size_t sorted = 0;
        std::unordered_set<std::uint64_t> folders; // those inside it
        // Its names whose first entry was big, and the writer they went to.
        std::unordered_map<std::uint64_t, unsigned> bigNames;

        bool HasFile(std::uint64_t name);
    };

    Folder& Use(const std::string& entryFolder, bool& afterAllBefore);
    unsigned LeastLoaded() const;

    std::unordered_map<std::string, Folder> folders_; // by their keys, those above them too
    std::string lastEntryFolder_;
    Folder* last_ = nullptr;
    std::vector<std::uint64_t> load_;
};

// A folder path's key: its parts without empty and "." ones, each ended by "/", letters
// folded and other bytes above 0x7F merged, so that names a file system may take for the same
// (by case, or by its own folding) share a key. Sharing too much costs only some speed.
std::string FolderKey(const std::string& entryFolder);

} // namespace gritwheel
