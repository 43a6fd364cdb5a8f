#include "PackRun.h"

#include "ArchiveFacts.h"
#include "ArchiveImage.h"
#include "DataCrc.h"
#include "HoleWriter.h"
#include "ListSeparator.h"
#include "PackErrors.h"
#include "TreeFiles.h"
#include "namebase/HexText.h"
#include "platform/CountWithNoun.h"
#include "platform/FileErrors.h"
#include "platform/InputFile.h"
#include "platform/NewFile.h"
#include "platform/OutputFolder.h"
#include "platform/PathParts.h"
#include "xpac/OutputNames.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <tuple>
#include <utility>

namespace gritwheel {

namespace {
// Offsets, sizes and header words are 32 bits wide, so this one limit is checked before any 64-bit
// result is narrowed to fit them.
constexpr std::uint64_t kLargestOffset = 0xFFFFFFFFu;

std::uint64_t EndOf(const XpacEntry& entry) {
    return std::uint64_t{entry.DataOffset} + entry.DataSize;
}

// Rounds up to a multiple of the alignment, which must not be 0 but need not be a power of two.
// With alignment 16, 100 becomes 115 / 16 * 16 = 112, and 112 stays 112.
std::uint64_t AlignUp(std::uint64_t value, std::uint64_t alignment) {
    return (value + alignment - 1) / alignment * alignment;
}

// Data that comes from the tree: the file as its first open found it. Held open, that one open
// gives the comparison, the CRC and the copy alike, so that a file replaced meanwhile cannot mix
// into it.
struct TreeData {
    std::string RelativePath;
    std::uint64_t Size = 0;
    FileVersion Version;
    std::unique_ptr<InputFile> File; // none once let go
};

// A run of the new archive's bytes behind its table: from the original, or a tree file.
struct Piece {
    // At counts from the start of the new archive, while From counts from the start of the
    // original.
    std::uint64_t At = 0;
    std::uint64_t Size = 0;
    std::optional<std::size_t> Tree; // none: the original's bytes from From
    std::uint64_t From = 0;
};

// The entries of one file of the tree, in table order.
struct FileGroup {
    std::string RelativePath;
    std::vector<std::uint32_t> Entries;
    std::optional<std::size_t> Changed; // the tree data when the file differs from the stored bytes
    // Where a changed file's data goes, and its fifth word when that is computed anew.
    std::uint64_t NewOffset = 0;
    std::optional<std::uint32_t> NewFifthWord;
    bool Placed = false; // laid out again already, in the walk under way
};

// A file that names no entry, as a new entry at the table's end.
struct AddedEntry {
    XpacEntry Record;
    std::size_t Tree = 0; // its tree data
    std::string Name;
};

class Packer {
public:
    Packer(const PackRequest& request, const NameBase& base, const HashRoutine& hash,
           PackProgress& progress)
        : request_(request), base_(base), hash_(hash), progress_(progress),
          newPath_(AbsolutePath(request.NewPath)), archive_(AbsolutePath(request.Original)),
          records_(archive_.Entries()), tree_(request.Folder) {}

    PackSummary Run() {
        RefuseTheOriginal();
        facts_ = AnalyseArchive(archive_, FactLists::ForPacking);
        summary_.Unread = tree_.Unread();
        CompareFiles(MatchFiles());
        AddFiles();
        if (request_.Compact) {
            summary_.Compacted = true;
            LayOutAgain();
        } else {
            LayOutOverOriginal();
        }
        SetFifthWords();
        SetHeaderWords();
        RefuseChangesUnderEntries();
        Write();
        return summary_;
    }

private:
    // Names are resolved again when a message needs one: a list of every entry's name would
    // cost more than the records themselves.
    std::string NameOf(std::uint32_t index) const {
        if (index >= records_.size()) {
            return added_[index - records_.size()].Name;
        }
        return ResolveOutputName(base_, records_[index].NameHash, tree_.Root()).Name;
    }

    std::string Label(std::uint32_t index) const {
        if (index >= records_.size()) {
            return "the added \"" + NameOf(index) + "\"";
        }
        return "entry " + std::to_string(index + 1) + " of " + std::to_string(records_.size()) +
               " \"" + NameOf(index) + "\"";
    }

    std::uint32_t EntryCount() const {
        return static_cast<std::uint32_t>(records_.size() + added_.size());
    }

    // A file that changed while it was packed would mix two versions: it is refused.
    [[noreturn]] static void RefuseChangedFile(const TreeData& data, const std::string& how) {
        throw PackRefusal("\"" + data.RelativePath + "\" changed while it was packed: " + how +
                          "; pack again once it is saved");
    }

    static void RefuseChangedSize(const TreeData& data, const InputFile& file) {
        const std::uint64_t now = file.SizeNow();
        if (now != data.Size) {
            RefuseChangedFile(data, "it held " + std::to_string(data.Size) +
                                        " bytes and now holds " + std::to_string(now));
        }
    }

    TreeData OpenTreeFile(const std::string& relativePath) const {
        TreeData data{relativePath, 0, {}, tree_.Open(relativePath)};
        data.Version = data.File->Version();
        data.Size = data.File->Size();
        return data;
    }

    // After its first reading, a file that goes into NEW stays open while there is room.
    void HoldOrLetGo(TreeData& data) {
        if (held_ < kMostTreeFilesHeld) {
            ++held_;
        } else {
            data.File.reset();
        }
    }

    // What `read` gives of the tree file, through its open or, once let go, a new open of the
    // version first read. A file whose size changed meanwhile is refused, also where the read
    // fell short because of it.
    template <class Read> auto ReadTreeFile(const TreeData& data, Read&& read) const {
        std::unique_ptr<InputFile> again;
        if (!data.File) {
            again = tree_.Open(data.RelativePath);
            if (again->Version() != data.Version) {
                RefuseChangedFile(data, "it is no longer the file first read");
            }
        }
        const InputFile& file = data.File ? *data.File : *again;
        try {
            auto result = read(file);
            RefuseChangedSize(data, file);
            return result;
        } catch (const StreamReadError&) {
            RefuseChangedSize(data, file);
            throw;
        }
    }

    void RefuseTheOriginal() const {
        std::error_code error;
        // This compares the files themselves and not the text of the paths, so another spelling of
        // the same path or a link to the original is caught too. When nothing exists at the new
        // path the call reports an error and returns false, which lets the pack go on.
        if (std::filesystem::equivalent(std::filesystem::path(newPath_),
                                        std::filesystem::path(archive_.Path()), error)) {
            throw PackRefusal("\"" + request_.NewPath +
                              "\" is the original archive itself; the packed archive needs a "
                              "name of its own");
        }
    }

    bool IsArchiveOfThisPack(const std::string& path) const {
        std::error_code error;
        const std::filesystem::path file(path);
        // A path that does not exist compares as false, so on a first run, with no new archive
        // yet, only the original can match.
        return std::filesystem::equivalent(file, std::filesystem::path(newPath_), error) ||
               std::filesystem::equivalent(file, std::filesystem::path(archive_.Path()), error);
    }

    // Each entry that has a file in the tree, with that file (its path as the tree keeps it), in
    // table order; and the files that several entries have.
    struct MatchedEntry {
        const std::string* File = nullptr;
        std::uint32_t Entry = 0;
    };
    struct MatchedFiles {
        std::vector<MatchedEntry> Entries;
        std::set<const std::string*> Shared;
    };

    MatchedFiles MatchFiles() {
        MatchedFiles matched;
        ResolvedEntryName name;
        for (std::uint32_t i = 0; i < records_.size(); ++i) {
            ResolveOutputNameInto(base_, records_[i].NameHash, tree_.Root(), name);
            std::optional<std::string> file;
            if (name.Known) {
                // Exactly where unpack wrote it, its empty and "." parts gone.
                const std::string path = PlacedPath(name.Name);
                if (tree_.Has(path)) {
                    file = path;
                }
            } else {
                file = tree_.UnknownFileFor(records_[i].NameHash);
            }
            if (!file) {
                ++summary_.FromOriginal;
                continue;
            }
            const auto [path, claimedBefore] = tree_.Claim(*file);
            matched.Entries.push_back({path, i});
            if (claimedBefore) {
                matched.Shared.insert(path);
            }
        }
        return matched;
    }

    // The changed files' entries, by entry, for the records to find their group.
    void IndexChangedEntries() {
        changedEntries_.clear();
        for (std::uint32_t g = 0; g < groups_.size(); ++g) {
            if (groups_[g].Changed) {
                for (const std::uint32_t i : groups_[g].Entries) {
                    changedEntries_.emplace_back(i, g);
                }
            }
        }
        std::sort(changedEntries_.begin(), changedEntries_.end());
    }

    const FileGroup* ChangedGroupOf(std::uint32_t index) const {
        const auto found = std::lower_bound(changedEntries_.begin(), changedEntries_.end(),
                                            std::pair<std::uint32_t, std::uint32_t>(index, 0));
        if (found == changedEntries_.end() || found->first != index) {
            return nullptr;
        }
        return &groups_[found->second];
    }

    FileGroup* ChangedGroupOf(std::uint32_t index) {
        return const_cast<FileGroup*>(std::as_const(*this).ChangedGroupOf(index));
    }

    // Whether the file holds exactly the entry's stored bytes.
    bool SameAsStored(const InputFile& file, const XpacEntry& entry) {
        if (file.Size() != entry.DataSize) {
            return false;
        }
        if (entry.DataSize == 0) {
            return true; // wherever its offset points
        }
        // Stored bytes that are not all there cannot match, so the file counts as changed and its
        // entry gets a new range.
        if (LiesOutside(entry, archive_.Size())) {
            return false;
        }
        constexpr std::size_t kBlock = std::size_t{1} << 20;
        // The buffers are members so that they can be reused from file to file. An entry of
        // 2,500,000 bytes is read as two blocks of 1,048,576 and one of 402,848.
        stored_.resize(std::min<std::size_t>(entry.DataSize, kBlock));
        fromTree_.resize(stored_.size());
        for (std::uint64_t done = 0; done < entry.DataSize;) {
            const std::size_t wanted =
                static_cast<std::size_t>(std::min<std::uint64_t>(entry.DataSize - done, kBlock));
            // Both ranges were found to lie inside their files, so a short read is a failure to
            // read and must not pass for a difference.
            if (archive_.File().ReadAt(entry.DataOffset + done, stored_.data(), wanted) < wanted ||
                file.ReadAt(done, fromTree_.data(), wanted) < wanted) {
                throw StreamReadError();
            }
            // Only the first `wanted` bytes count, since a shorter last block leaves bytes of the
            // block before it in the buffers.
            if (!std::equal(stored_.begin(), stored_.begin() + static_cast<std::ptrdiff_t>(wanted),
                            fromTree_.begin())) {
                return false;
            }
            done += wanted;
        }
        return true;
    }

    // Only the changed files are kept, as groups of their entries: a tree of millions of
    // unchanged files costs no more than its list of paths. Files go in the order of their first
    // entries.
    void CompareFiles(const MatchedFiles& matched) {
        std::map<const std::string*, std::vector<std::uint32_t>> entriesOfShared;
        for (const MatchedEntry& entry : matched.Entries) {
            if (matched.Shared.contains(entry.File)) {
                entriesOfShared[entry.File].push_back(entry.Entry);
            }
        }
        std::size_t count = matched.Entries.size();
        for (const auto& [file, entries] : entriesOfShared) {
            count -= entries.size() - 1;
        }
        std::uint32_t done = 0;
        for (const MatchedEntry& entry : matched.Entries) {
            std::vector<std::uint32_t> entries{entry.Entry};
            if (const auto shared = entriesOfShared.find(entry.File);
                shared != entriesOfShared.end()) {
                if (shared->second.front() != entry.Entry) {
                    continue; // compared with the file's first entry
                }
                entries = shared->second;
            }
            // Unpack leaves the last of several entries of one name in the file.
            const XpacEntry& last = records_[entries.back()];
            TreeData data = OpenTreeFile(*entry.File);
            const bool same =
                ReadTreeFile(data, [&](const InputFile& file) { return SameAsStored(file, last); });
            if (same) {
                summary_.Unchanged += static_cast<std::uint32_t>(entries.size());
            } else {
                FileGroup group{*entry.File, std::move(entries), std::nullopt,
                                0,           std::nullopt,       false};
                RefuseChange(group, data.Size);
                HoldOrLetGo(data);
                group.Changed = treeData_.size();
                treeData_.push_back(std::move(data));
                groups_.push_back(std::move(group));
            }
            progress_.Compared(++done, static_cast<std::uint32_t>(count));
        }
    }

    void RefuseChange(const FileGroup& group, std::uint64_t size) const {
        if (size > kLargestOffset) {
            throw PackRefusal("\"" + group.RelativePath + "\" holds " + std::to_string(size) +
                              " bytes; an entry holds at most 4 GiB - 1");
        }
        // Each entry of the group is tested, not just the compared one, because SetData gives them
        // all the new size as both DataSize and ZSize. Entries whose file is unchanged never come
        // here, so differing sizes are no obstacle for them.
        for (const std::uint32_t i : group.Entries) {
            const XpacEntry& entry = records_[i];
            if (entry.ZSize != entry.DataSize) {
                throw PackRefusal(
                    "\"" + group.RelativePath + "\" changed, but " + Label(i) + " (hash " +
                    HexText8(entry.NameHash) + ") may be stored compressed: its ZSize " +
                    std::to_string(entry.ZSize) + " differs from its size " +
                    std::to_string(entry.DataSize) + ", and packing does not compress");
            }
        }
    }

    void AddFiles() {
        struct Candidate {
            std::string Path;
            std::string Name;
            PathHash Hash = 0;
        };
        std::vector<Candidate> candidates;
        std::optional<ListSeparator> separator; // looked for once a file is added by its path
        std::size_t byPath = 0;
        for (const std::string& path : tree_.Unclaimed()) {
            if (IsArchiveOfThisPack(tree_.Root() + path)) {
                continue; // a pack into the folder itself, run again
            }
            if (!request_.Add) {
                summary_.LeftOut.push_back(path);
                continue;
            }
            const std::optional<PathHash> unknown = HashOfUnknownName(path);
            if (!unknown && !separator) {
                separator = SeparatorOfList(base_.Lines);
            }
            const std::string name = unknown ? path : ListFormOf(path, separator->Separator);
            candidates.push_back({path, name, unknown ? *unknown : hash_(HashedText(name))});
            byPath += unknown ? 0u : 1u;
        }
        if (candidates.empty()) {
            return;
        }
        // The first entry of each added hash, in one pass over the table.
        std::map<PathHash, std::optional<std::uint32_t>> firstWith;
        for (const Candidate& candidate : candidates) {
            firstWith.emplace(candidate.Hash, std::nullopt);
        }
        for (std::uint32_t i = 0; i < records_.size(); ++i) {
            const auto found = firstWith.find(records_[i].NameHash);
            if (found != firstWith.end() && !found->second) {
                found->second = i;
            }
        }
        std::map<PathHash, std::size_t> addedWith;
        for (const Candidate& candidate : candidates) {
            const std::optional<std::uint32_t> clash = firstWith.at(candidate.Hash);
            const auto before = addedWith.find(candidate.Hash);
            if (clash || before != addedWith.end()) {
                throw PackRefusal("\"" + candidate.Path + "\" cannot be added: its hash " +
                                  HexText8(candidate.Hash) + " is that of " +
                                  (clash
                                       ? Label(*clash)
                                       : "\"" + added_[before->second].Name + "\", added before"));
            }
            TreeData data = OpenTreeFile(candidate.Path);
            if (data.Size > kLargestOffset) {
                throw PackRefusal("\"" + candidate.Path + "\" holds " + std::to_string(data.Size) +
                                  " bytes; an entry holds at most 4 GiB - 1");
            }
            HoldOrLetGo(data);
            addedWith.emplace(candidate.Hash, added_.size());
            XpacEntry entry;
            entry.NameHash = candidate.Hash;
            entry.DataSize = static_cast<std::uint32_t>(data.Size);
            entry.ZSize = entry.DataSize;
            added_.push_back({entry, treeData_.size(), candidate.Name});
            treeData_.push_back(std::move(data));
            ++summary_.Added;
        }
        if (byPath != 0) {
            summary_.AddedHashing = AddedHashesText(byPath, *separator);
        }
    }

    std::uint64_t NewTableEnd() const {
        return kXpacHeaderSize + std::uint64_t{EntryCount()} * kXpacEntrySize;
    }

    std::uint32_t CheckedOffset(std::uint32_t index, std::uint64_t offset) const {
        if (offset > kLargestOffset) {
            throw PackRefusal(Label(index) + " would start at byte " + std::to_string(offset) +
                              ", beyond the 4 GiB - 1 that an offset can hold");
        }
        return static_cast<std::uint32_t>(offset);
    }

    // The new archive's record of an entry, made when it is needed from the stored one and
    // what the layout decided, so that the pack keeps one record an entry, the stored one.
    XpacEntry NewRecord(std::uint32_t index) const {
        if (index >= records_.size()) {
            return added_[index - records_.size()].Record;
        }
        XpacEntry record = records_[index];
        if (const FileGroup* group = ChangedGroupOf(index)) {
            record.DataOffset = static_cast<std::uint32_t>(group->NewOffset);
            record.DataSize = static_cast<std::uint32_t>(treeData_[*group->Changed].Size);
            record.ZSize = record.DataSize;
            record.FifthWord = group->NewFifthWord.value_or(record.FifthWord);
        } else if (request_.Compact) {
            record.DataOffset = compactOffsets_[index];
        } else if (record.DataOffset >= archive_.TableEnd()) {
            record.DataOffset += static_cast<std::uint32_t>(shift_); // checked in the layout
        }
        return record;
    }

    // Appends tree data at the alignment behind `end`; returns where it went.
    std::uint64_t Append(std::size_t tree, std::uint64_t& end) {
        // With alignment 16 and `end` at 100, a file of 40 bytes goes to 112 and `end` becomes
        // 152. Write fills the bytes from 100 to 112 with zeros.
        const std::uint64_t at = AlignUp(end, facts_.Alignment);
        pieces_.push_back({at, treeData_[tree].Size, tree, 0});
        end = at + treeData_[tree].Size;
        return at;
    }

    // A changed file may take its old range when the range is its entries' alone and it fits.
    bool FitsInPlace(
        const FileGroup& group,
        const std::map<std::pair<std::uint32_t, std::uint32_t>, std::size_t>& sharing) const {
        const XpacEntry& first = records_[group.Entries.front()];
        const std::uint64_t size = treeData_[*group.Changed].Size;
        if (size > first.DataSize || first.DataOffset < archive_.TableEnd() ||
            LiesOutside(first, archive_.Size())) {
            return false;
        }
        for (const std::uint32_t i : group.Entries) {
            if (records_[i].DataOffset != first.DataOffset ||
                records_[i].DataSize != first.DataSize || facts_.OverlapsAnother[i]) {
                return false;
            }
        }
        return first.DataSize == 0 ||
               sharing.at({first.DataOffset, first.DataSize}) == group.Entries.size();
    }

    // How many entries have each changed file's stored range, found in one pass over the
    // table for those ranges only.
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::size_t> SharingOfChangedRanges() const {
        std::map<std::pair<std::uint32_t, std::uint32_t>, std::size_t> sharing;
        for (const FileGroup& group : groups_) {
            const XpacEntry& first = records_[group.Entries.front()];
            if (group.Changed && first.DataSize != 0) {
                sharing.emplace(std::pair(first.DataOffset, first.DataSize), 0);
            }
        }
        if (!sharing.empty()) {
            for (const XpacEntry& entry : records_) {
                const auto found = sharing.find({entry.DataOffset, entry.DataSize});
                if (found != sharing.end()) {
                    ++found->second;
                }
            }
        }
        return sharing;
    }

    void LayOutOverOriginal() {
        IndexChangedEntries();
        const std::uint64_t oldTableEnd = archive_.TableEnd();
        shift_ = added_.empty() ? 0 : AlignUp(NewTableEnd() - oldTableEnd, facts_.Alignment);
        for (std::uint32_t i = 0; i < records_.size() && shift_ != 0; ++i) {
            const XpacEntry& entry = records_[i];
            if (entry.DataOffset >= oldTableEnd) {
                CheckedOffset(i, entry.DataOffset + shift_);
            } else if (entry.DataSize != 0) {
                throw PackRefusal("Files cannot be added: the data of " + Label(i) +
                                  " lies inside the header or the table, which grows");
            }
        }
        const auto sharing = SharingOfChangedRanges();
        std::uint64_t end = archive_.Size() + shift_;
        std::vector<Piece> inPlace;
        for (FileGroup& group : groups_) {
            if (!group.Changed) {
                continue;
            }
            const XpacEntry& stored = records_[group.Entries.front()];
            if (FitsInPlace(group, sharing)) {
                group.NewOffset = stored.DataOffset + shift_;
                inPlace.push_back(
                    {group.NewOffset, treeData_[*group.Changed].Size, group.Changed, 0});
                summary_.InPlace += static_cast<std::uint32_t>(group.Entries.size());
            } else {
                group.NewOffset = CheckedOffset(group.Entries.front(), Append(*group.Changed, end));
                summary_.Moved += static_cast<std::uint32_t>(group.Entries.size());
            }
        }
        for (std::size_t a = 0; a < added_.size(); ++a) {
            const auto index = static_cast<std::uint32_t>(records_.size() + a);
            added_[a].Record.DataOffset = CheckedOffset(index, Append(added_[a].Tree, end));
        }
        // The original's bytes behind its table, with the changed files that fit over them.
        std::sort(inPlace.begin(), inPlace.end(),
                  [](const Piece& a, const Piece& b) { return a.At < b.At; });
        std::uint64_t from = oldTableEnd;
        for (const Piece& piece : inPlace) {
            pieces_.push_back({from + shift_, piece.At - shift_ - from, std::nullopt, from});
            pieces_.push_back(piece);
            from = piece.At - shift_ + piece.Size;
        }
        pieces_.push_back({from + shift_, archive_.Size() - from, std::nullopt, from});
        std::sort(pieces_.begin(), pieces_.end(),
                  [](const Piece& a, const Piece& b) { return a.At < b.At; });
        end_ = end;
    }

    void LayOutAgain() {
        IndexChangedEntries();
        compactOrder_.resize(records_.size());
        for (std::uint32_t i = 0; i < records_.size(); ++i) {
            compactOrder_[i] = i;
        }
        // In place, without a stable sort's buffer: table order breaks the ties.
        std::sort(compactOrder_.begin(), compactOrder_.end(),
                  [&](std::uint32_t a, std::uint32_t b) {
                      return std::tuple(records_[a].DataOffset, records_[a].DataSize, a) <
                             std::tuple(records_[b].DataOffset, records_[b].DataSize, b);
                  });
        compactOffsets_.resize(records_.size());
        end_ = WalkCompactLayout([](const Piece&) {});
        for (const FileGroup& group : groups_) {
            summary_.LaidOutAgain +=
                group.Changed ? static_cast<std::uint32_t>(group.Entries.size()) : 0u;
        }
    }

    // The entries laid out again in the original's offset order, each piece handed to `piece`
    // in the order of the new file: walked once to lay out and once to write, so that no list
    // of an entry's pieces is kept. Returns the new archive's end.
    template <typename PieceDone> std::uint64_t WalkCompactLayout(PieceDone&& piece) {
        for (FileGroup& group : groups_) {
            group.Placed = false;
        }
        std::uint64_t end = NewTableEnd();
        std::optional<std::uint32_t> lastCopied; // the last entry whose stored bytes were copied
        for (const std::uint32_t i : compactOrder_) {
            const XpacEntry& entry = records_[i];
            if (FileGroup* group = ChangedGroupOf(i)) {
                if (!group->Placed) {
                    group->Placed = true;
                    const std::uint64_t at = AlignUp(end, facts_.Alignment);
                    const std::uint64_t size = treeData_[*group->Changed].Size;
                    group->NewOffset = CheckedOffset(group->Entries.front(), at);
                    piece(Piece{at, size, group->Changed, 0});
                    end = at + size;
                }
            } else if (entry.DataSize == 0) {
                compactOffsets_[i] = CheckedOffset(i, end);
            } else if (lastCopied && records_[*lastCopied].DataOffset == entry.DataOffset &&
                       records_[*lastCopied].DataSize == entry.DataSize) {
                compactOffsets_[i] = compactOffsets_[*lastCopied];
            } else {
                if (LiesOutside(entry, archive_.Size())) {
                    throw PackRefusal("The archive cannot be laid out again: the data of " +
                                      Label(i) + " lies outside the file");
                }
                const std::uint64_t at = AlignUp(end, facts_.Alignment);
                compactOffsets_[i] = CheckedOffset(i, at);
                piece(Piece{at, entry.DataSize, std::nullopt, entry.DataOffset});
                end = at + entry.DataSize;
                lastCopied = i;
            }
        }
        for (std::size_t a = 0; a < added_.size(); ++a) {
            const auto index = static_cast<std::uint32_t>(records_.size() + a);
            const std::uint64_t at = AlignUp(end, facts_.Alignment);
            const std::uint64_t size = treeData_[added_[a].Tree].Size;
            added_[a].Record.DataOffset = CheckedOffset(index, at);
            piece(Piece{at, size, added_[a].Tree, 0});
            end = at + size;
        }
        return end;
    }

    // Swapping turns 0x00000010 into 0x10000000, so that a word written out without further
    // conversion has its bytes in big-endian order.
    std::uint32_t InArchiveOrder(std::uint32_t value, bool bigEndian) const {
        return bigEndian ? SwapBytes32(value) : value;
    }

    std::uint32_t TreeCrc32(const TreeData& data) const {
        return ReadTreeFile(data,
                            [&](const InputFile& file) { return RangeCrc32(file, 0, data.Size); });
    }

    void SetFifthWords() {
        const FifthWordFacts& fifth = facts_.FifthWords;
        switch (fifth.Meaning) {
        case FifthWordMeaning::Crc32: {
            std::uint32_t computed = 0;
            for (FileGroup& group : groups_) {
                if (group.Changed) {
                    const std::uint32_t crc = TreeCrc32(treeData_[*group.Changed]);
                    group.NewFifthWord = InArchiveOrder(crc, fifth.BigEndian);
                    computed += static_cast<std::uint32_t>(group.Entries.size());
                }
            }
            for (AddedEntry& added : added_) {
                added.Record.FifthWord =
                    InArchiveOrder(TreeCrc32(treeData_[added.Tree]), fifth.BigEndian);
                ++computed;
            }
            if (computed != 0) {
                summary_.Updated.push_back("the fifth word (CRC-32 of the data) of " +
                                           std::to_string(computed) + " entries");
            }
            break;
        }
        case FifthWordMeaning::Index:
            for (std::size_t a = 0; a < added_.size(); ++a) {
                const auto index = static_cast<std::uint32_t>(records_.size() + a);
                added_[a].Record.FifthWord = InArchiveOrder(index + fifth.Value, fifth.BigEndian);
            }
            break;
        case FifthWordMeaning::Constant:
            for (AddedEntry& added : added_) {
                added.Record.FifthWord = fifth.Value;
            }
            break;
        case FifthWordMeaning::Unknown:
            summary_.Kept.push_back("the fifth word of every entry (" +
                                    std::string(added_.empty() ? "" : "0 for the added ones, ") +
                                    "meaning unknown)");
            break;
        case FifthWordMeaning::NoEntries:
            break;
        }
    }

    // Only a word equal to the file size is rewritten, and only when the file size is no other
    // quantity of the layout: a word equal to the table's size, its end or the data start may as
    // well be a version or a count that meets a small number by chance. Every other word is kept,
    // and the summary says which quantities it equals.
    void RewriteFileSizeWords(std::array<std::uint32_t, 6>& words) {
        const std::uint64_t fileSize = facts_.FileSize;
        bool fileSizeProved = true;
        for (const LayoutQuantity other : {LayoutQuantity::TableSize, LayoutQuantity::TableEnd,
                                           LayoutQuantity::DataStart, LayoutQuantity::Count}) {
            fileSizeProved = fileSizeProved && facts_.QuantityValue(other) != fileSize;
        }
        for (int word = 1; word <= 6; ++word) {
            if (word == 4) {
                continue; // the count
            }
            std::uint32_t& stored = words[static_cast<std::size_t>(word - 1)];
            std::vector<const HeaderWordMatch*> matches;
            for (const HeaderWordMatch& match : facts_.HeaderWords) {
                if (match.Word == word) {
                    matches.push_back(&match);
                }
            }
            if (fileSizeProved && matches.size() == 1 &&
                matches.front()->Quantity == LayoutQuantity::FileSize) {
                if (end_ != fileSize) {
                    if (end_ > kLargestOffset) {
                        throw PackRefusal("Header word " + std::to_string(word) +
                                          " holds the file size, which would be " +
                                          std::to_string(end_) +
                                          ", beyond the 4 GiB - 1 it can hold");
                    }
                    stored = InArchiveOrder(static_cast<std::uint32_t>(end_),
                                            matches.front()->BigEndian);
                    summary_.Updated.push_back("header word " + std::to_string(word) +
                                               " (the file size)");
                }
                continue;
            }
            std::string equal;
            for (std::size_t m = 0; m < matches.size(); ++m) {
                equal += std::string(m == 0 ? ", equal to " : " and ") +
                         std::string(QuantityName(matches[m]->Quantity));
            }
            summary_.Kept.push_back("header word " + std::to_string(word) + " (" +
                                    HexText8(SwapBytes32(stored)) + " as stored" + equal + ")");
        }
    }

    void SetHeaderWords() {
        newWords_ = archive_.StoredWords();
        if (!added_.empty()) {
            newWords_[3] = InArchiveOrder(EntryCount(), facts_.BigEndian);
        }
        RewriteFileSizeWords(newWords_);
    }

    // The new archive's header and table from byte `start` on, as many bytes as `bytes` holds,
    // encoded from the records as they are needed.
    void HeadBytes(std::uint64_t start, std::vector<unsigned char>& bytes) const {
        const std::uint64_t stop = start + bytes.size();
        unsigned char encoded[kXpacHeaderSize];
        if (start < kXpacHeaderSize) {
            const XpacHeader header{newWords_[0], newWords_[1], newWords_[2],
                                    newWords_[3], newWords_[4], newWords_[5]};
            EncodeHeader(header, false, encoded);
            const std::uint64_t end = std::min<std::uint64_t>(stop, kXpacHeaderSize);
            std::copy(encoded + start, encoded + end, bytes.begin());
        }
        const std::uint64_t fromRecords = std::max<std::uint64_t>(start, kXpacHeaderSize);
        for (std::uint64_t at = fromRecords; at < stop;) {
            const std::uint64_t index = (at - kXpacHeaderSize) / kXpacEntrySize;
            const std::uint64_t recordStart = kXpacHeaderSize + index * kXpacEntrySize;
            EncodeEntry(NewRecord(static_cast<std::uint32_t>(index)), facts_.BigEndian, encoded);
            const std::uint64_t end = std::min(stop, recordStart + kXpacEntrySize);
            std::copy(encoded + (at - recordStart), encoded + (end - recordStart),
                      bytes.begin() + static_cast<std::ptrdiff_t>(at - start));
            at = end;
        }
    }

    // An untouched entry whose data lies inside the header or the table keeps its bytes only
    // while the head around them stays as it was; laid out again, its bytes are copied instead.
    void RefuseChangesUnderEntries() const {
        std::vector<unsigned char> stored;
        std::vector<unsigned char> packed;
        for (const std::uint32_t position : facts_.InsideTable) {
            const std::uint32_t i = position - 1;
            const XpacEntry& entry = records_[i];
            if (NewRecord(i).DataOffset != entry.DataOffset) {
                continue; // its bytes are copied or come from the tree
            }
            const std::uint64_t end = std::min<std::uint64_t>(EndOf(entry), NewTableEnd());
            stored.resize(static_cast<std::size_t>(end - entry.DataOffset));
            const std::size_t got =
                archive_.File().ReadAt(entry.DataOffset, stored.data(), stored.size());
            packed.resize(got);
            HeadBytes(entry.DataOffset, packed);
            if (!std::equal(packed.begin(), packed.end(), stored.begin())) {
                throw PackRefusal("The data of " + Label(i) + " (bytes " +
                                  std::to_string(entry.DataOffset) + " to " +
                                  std::to_string(EndOf(entry) - 1) +
                                  ") lies inside the header or the table, and this pack changes "
                                  "those bytes; --compact keeps them");
            }
        }
    }

    void Write() {
        // A kill cannot be caught: a pack into this folder removes the temporaries that killed
        // runs left there, as unpack does in the folders it writes into.
        RemoveStaleTemporaryNames(OutputFolder::AtPath(FolderPart(newPath_), newPath_));
        NewFile file(newPath_);
        HoleWriter out(file);
        ReadWindow archiveWindow;
        // The bytes this pack puts down, its table and its pieces; the zeros between the
        // pieces are holes, never written, and the bar does not count them.
        std::uint64_t toWrite = NewTableEnd();
        if (request_.Compact) {
            WalkCompactLayout([&](const Piece& piece) { toWrite += piece.Size; });
        } else {
            for (const Piece& piece : pieces_) {
                toWrite += piece.Size;
            }
        }
        // The table in blocks of records, so that it is never held whole.
        constexpr std::uint64_t kHeadBlock = std::uint64_t{4096} * kXpacEntrySize;
        std::vector<unsigned char> head;
        for (std::uint64_t at = 0; at < NewTableEnd(); at += head.size()) {
            head.resize(static_cast<std::size_t>(std::min(kHeadBlock, NewTableEnd() - at)));
            HeadBytes(at, head);
            out.Write(head.data(), head.size());
        }
        std::uint64_t written = NewTableEnd();
        progress_.Written(written, toWrite);
        const auto copy = [&](const Piece& piece) {
            out.Zeros(piece.At - out.Position());
            const CopyProgress copied = [this, written, toWrite](std::uint64_t done,
                                                                 std::uint64_t) {
                progress_.Written(written + done, toWrite);
            };
            if (piece.Tree) {
                const TreeData& data = treeData_[*piece.Tree];
                // A window of its own for each file.
                ReadWindow window;
                ReadTreeFile(data, [&](const InputFile& source) {
                    out.Copy(source, 0, piece.Size, window, copied);
                    return true;
                });
            } else {
                out.Copy(archive_.File(), piece.From, piece.Size, archiveWindow, copied);
            }
            written += piece.Size;
            progress_.Written(written, toWrite);
        };
        if (request_.Compact) {
            WalkCompactLayout(copy);
        } else {
            for (const Piece& piece : pieces_) {
                copy(piece);
            }
        }
        out.Zeros(end_ - out.Position());
        out.Finish();
        file.Commit();
        summary_.BytesWritten = end_;
    }

    const PackRequest& request_;
    const NameBase& base_;
    const HashRoutine& hash_;
    PackProgress& progress_;
    std::string newPath_;
    ArchiveImage archive_;
    // The original's records: the one record an entry the pack holds.
    const std::vector<XpacEntry>& records_;
    TreeFiles tree_;
    ArchiveFacts facts_;
    std::vector<FileGroup> groups_;
    // The entries of changed files and their groups, by entry.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> changedEntries_;
    std::vector<TreeData> treeData_;
    std::size_t held_ = 0; // tree files held open
    std::vector<AddedEntry> added_;
    // Laid out over the original: how far the data behind the table moves, and the pieces of
    // the new file in order. Laid out again: the entries in the original's offset order, and
    // where each one's stored bytes go.
    std::uint64_t shift_ = 0;
    std::vector<Piece> pieces_;
    std::vector<std::uint32_t> compactOrder_;
    std::vector<std::uint32_t> compactOffsets_;
    std::array<std::uint32_t, 6> newWords_{};
    // Size of the new archive, set by the layout; NewHead, the progress reports and Write rely on
    // it.
    std::uint64_t end_ = 0;
    std::vector<unsigned char> stored_;
    std::vector<unsigned char> fromTree_;
    PackSummary summary_;
};
} // namespace

PackSummary PackArchive(const PackRequest& request, const NameBase& base, const HashRoutine& hash,
                        PackProgress& progress) {
    return Packer(request, base, hash, progress).Run();
}

std::vector<std::string> UnreadTexts(const PackSummary& summary) {
    std::vector<std::string> texts;
    for (const UnreadItem& item : summary.Unread) {
        texts.push_back(ListFormOf(item.RelativePath) + " (" + UnreadKindText(item.Kind) + ")");
    }
    return texts;
}

std::vector<std::string> EntryCountTexts(const PackSummary& summary) {
    const std::string unchanged =
        CountWithNoun(summary.Unchanged, "entry", "entries") + " unchanged";
    const std::string added = std::to_string(summary.Added) + " added";
    const std::string original = std::to_string(summary.FromOriginal) + " taken from the original";
    if (summary.Compacted) {
        // Nothing stays in place and nothing goes to the end: every entry is laid out again.
        return {unchanged, std::to_string(summary.LaidOutAgain) + " changed", added, original};
    }
    return {unchanged, std::to_string(summary.InPlace) + " changed in place",
            std::to_string(summary.Moved) + " moved to the end", added, original};
}

} // namespace gritwheel
