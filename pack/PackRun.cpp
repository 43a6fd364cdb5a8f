#include "PackRun.h"

#include "ArchiveFacts.h"
#include "ArchiveImage.h"
#include "DataCrc.h"
#include "HoleCopy.h"
#include "ListSeparator.h"
#include "PackErrors.h"
#include "TreeFiles.h"
#include "namebase/HexText.h"
#include "platform/CountText.h"
#include "platform/FileErrors.h"
#include "platform/InputFile.h"
#include "platform/NewFile.h"
#include "platform/OutputFolder.h"
#include "platform/PathParts.h"
#include "xpac/OutputNames.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>

namespace gritwheel {

namespace {
constexpr std::uint64_t kLargestOffset = 0xFFFFFFFFu;

std::uint64_t EndOf(const XpacEntry& entry) {
    return std::uint64_t{entry.DataOffset} + entry.DataSize;
}

std::uint64_t AlignUp(std::uint64_t value, std::uint64_t alignment) {
    return (value + alignment - 1) / alignment * alignment;
}

// Data that comes from the tree: the file opened once, for the comparison, the CRC and the
// copy alike, so that a file replaced meanwhile cannot mix into it, and its size at that open.
struct TreeData {
    std::string RelativePath;
    std::uint64_t Size = 0;
    std::unique_ptr<InputFile> File;
};

// A run of the new archive's bytes behind its table: from the original, or a tree file.
struct Piece {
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
};

class Packer {
public:
    Packer(const PackRequest& request, const NameBase& base, const HashRoutine& hash,
           PackProgress& progress)
        : request_(request), base_(base), hash_(hash), progress_(progress),
          newPath_(AbsolutePath(request.NewPath)), archive_(AbsolutePath(request.Original)),
          tree_(request.Folder) {}

    PackSummary Run() {
        RefuseTheOriginal();
        facts_ = AnalyseArchive(archive_);
        records_ = archive_.Entries();
        summary_.Unread = tree_.Unread();
        MatchFiles();
        CompareFiles();
        AddFiles();
        if (request_.Compact) {
            LayOutAgain();
        } else {
            LayOutOverOriginal();
        }
        SetFifthWords();
        const std::vector<unsigned char> head = NewHead();
        RefuseChangesUnderEntries(head);
        Write(head);
        return summary_;
    }

private:
    std::string Label(std::uint32_t index) const {
        const std::size_t original = archive_.Entries().size();
        if (index >= original) {
            return "the added \"" + names_[index] + "\"";
        }
        return "entry " + std::to_string(index + 1) + " of " + std::to_string(original) + " \"" +
               names_[index] + "\"";
    }

    // A file that changed while it was read would mix two versions: it is refused.
    void RefuseChangedWhileRead(const TreeData& data) const {
        const std::uint64_t now = data.File->SizeNow();
        if (now != data.Size) {
            throw PackRefusal("\"" + data.RelativePath +
                              "\" changed while it was packed: it held " +
                              std::to_string(data.Size) + " bytes and now holds " +
                              std::to_string(now) + "; pack again once it is saved");
        }
    }

    // Reads a tree file through `read`; a read that falls short because the file shrank is
    // refused as a file that changed.
    template <class Read> decltype(auto) ReadTreeFile(const TreeData& data, Read&& read) const {
        try {
            return read();
        } catch (const StreamReadError&) {
            RefuseChangedWhileRead(data);
            throw;
        }
    }

    void RefuseTheOriginal() const {
        std::error_code error;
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
        return std::filesystem::equivalent(file, std::filesystem::path(newPath_), error) ||
               std::filesystem::equivalent(file, std::filesystem::path(archive_.Path()), error);
    }

    void MatchFiles() {
        std::map<std::string, std::size_t> groupOf;
        names_.reserve(records_.size());
        for (std::uint32_t i = 0; i < records_.size(); ++i) {
            const ResolvedEntryName name =
                ResolveOutputName(base_, records_[i].NameHash, tree_.Root());
            names_.push_back(name.Name);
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
            tree_.Claim(*file);
            const auto [group, added] = groupOf.emplace(*file, groups_.size());
            if (added) {
                groups_.push_back({*file, {}, std::nullopt});
            }
            groups_[group->second].Entries.push_back(i);
        }
    }

    // Whether the file holds exactly the entry's stored bytes.
    bool SameAsStored(const InputFile& file, const XpacEntry& entry) {
        if (file.Size() != entry.DataSize) {
            return false;
        }
        if (entry.DataSize == 0) {
            return true; // wherever its offset points
        }
        if (LiesOutside(entry, archive_.Size())) {
            return false;
        }
        constexpr std::size_t kBlock = std::size_t{1} << 20;
        stored_.resize(std::min<std::size_t>(entry.DataSize, kBlock));
        fromTree_.resize(stored_.size());
        for (std::uint64_t done = 0; done < entry.DataSize;) {
            const std::size_t wanted =
                static_cast<std::size_t>(std::min<std::uint64_t>(entry.DataSize - done, kBlock));
            if (archive_.File().ReadAt(entry.DataOffset + done, stored_.data(), wanted) < wanted ||
                file.ReadAt(done, fromTree_.data(), wanted) < wanted) {
                throw StreamReadError();
            }
            if (!std::equal(stored_.begin(), stored_.begin() + static_cast<std::ptrdiff_t>(wanted),
                            fromTree_.begin())) {
                return false;
            }
            done += wanted;
        }
        return true;
    }

    void CompareFiles() {
        const std::uint32_t count = static_cast<std::uint32_t>(groups_.size());
        for (std::uint32_t g = 0; g < count; ++g) {
            FileGroup& group = groups_[g];
            // Unpack leaves the last of several entries of one name in the file.
            const XpacEntry& last = records_[group.Entries.back()];
            TreeData data{group.RelativePath, 0, tree_.Open(group.RelativePath)};
            data.Size = data.File->Size();
            const bool same = ReadTreeFile(data, [&] { return SameAsStored(*data.File, last); });
            RefuseChangedWhileRead(data);
            if (same) {
                summary_.Unchanged += static_cast<std::uint32_t>(group.Entries.size());
            } else {
                RefuseChange(group, data.Size);
                group.Changed = treeData_.size();
                treeData_.push_back(std::move(data));
            }
            progress_.Compared(g + 1, count);
        }
    }

    void RefuseChange(const FileGroup& group, std::uint64_t size) const {
        if (size > kLargestOffset) {
            throw PackRefusal("\"" + group.RelativePath + "\" holds " + std::to_string(size) +
                              " bytes; an entry holds at most 4 GiB - 1");
        }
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
        std::map<PathHash, std::uint32_t> existing;
        for (std::uint32_t i = 0; i < records_.size(); ++i) {
            existing.emplace(records_[i].NameHash, i);
        }
        const std::uint32_t original = static_cast<std::uint32_t>(records_.size());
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
            const PathHash hash = unknown ? *unknown : hash_(HashedText(name));
            byPath += unknown ? 0u : 1u;
            if (const auto same = existing.find(hash); same != existing.end()) {
                throw PackRefusal("\"" + path + "\" cannot be added: its hash " + HexText8(hash) +
                                  " is that of " +
                                  (same->second < original
                                       ? Label(same->second)
                                       : "\"" + names_[same->second] + "\", added before"));
            }
            TreeData data{path, 0, tree_.Open(path)};
            data.Size = data.File->Size();
            if (data.Size > kLargestOffset) {
                throw PackRefusal("\"" + path + "\" holds " + std::to_string(data.Size) +
                                  " bytes; an entry holds at most 4 GiB - 1");
            }
            existing.emplace(hash, static_cast<std::uint32_t>(records_.size()));
            XpacEntry entry;
            entry.NameHash = hash;
            entry.DataSize = static_cast<std::uint32_t>(data.Size);
            entry.ZSize = entry.DataSize;
            added_.push_back({static_cast<std::uint32_t>(records_.size()), treeData_.size()});
            treeData_.push_back(std::move(data));
            records_.push_back(entry);
            names_.push_back(name);
            ++summary_.Added;
        }
        if (byPath != 0) {
            summary_.AddedHashing = AddedHashesText(byPath, *separator);
        }
    }

    std::uint64_t NewTableEnd() const {
        return kXpacHeaderSize + std::uint64_t{records_.size()} * kXpacEntrySize;
    }

    void SetOffset(std::uint32_t index, std::uint64_t offset) {
        if (offset > kLargestOffset) {
            throw PackRefusal(Label(index) + " would start at byte " + std::to_string(offset) +
                              ", beyond the 4 GiB - 1 that an offset can hold");
        }
        records_[index].DataOffset = static_cast<std::uint32_t>(offset);
    }

    void SetData(const FileGroup& group, std::uint64_t offset) {
        for (const std::uint32_t i : group.Entries) {
            SetOffset(i, offset);
            records_[i].DataSize = static_cast<std::uint32_t>(treeData_[*group.Changed].Size);
            records_[i].ZSize = records_[i].DataSize;
        }
    }

    // Appends tree data at the alignment behind `end`; returns where it went.
    std::uint64_t Append(std::size_t tree, std::uint64_t& end) {
        const std::uint64_t at = AlignUp(end, facts_.Alignment);
        pieces_.push_back({at, treeData_[tree].Size, tree, 0});
        end = at + treeData_[tree].Size;
        return at;
    }

    // A changed file may take its old range when the range is its entries' alone and it fits.
    bool FitsInPlace(
        const FileGroup& group, const std::set<std::uint32_t>& overlapping,
        const std::map<std::pair<std::uint32_t, std::uint32_t>, std::size_t>& sharing) const {
        const std::vector<XpacEntry>& stored = archive_.Entries();
        const XpacEntry& first = stored[group.Entries.front()];
        const std::uint64_t size = treeData_[*group.Changed].Size;
        if (size > first.DataSize || first.DataOffset < archive_.TableEnd() ||
            LiesOutside(first, archive_.Size())) {
            return false;
        }
        for (const std::uint32_t i : group.Entries) {
            if (stored[i].DataOffset != first.DataOffset || stored[i].DataSize != first.DataSize ||
                overlapping.contains(i)) {
                return false;
            }
        }
        return first.DataSize == 0 ||
               sharing.at({first.DataOffset, first.DataSize}) == group.Entries.size();
    }

    void LayOutOverOriginal() {
        const std::uint32_t original = static_cast<std::uint32_t>(archive_.Entries().size());
        const std::uint64_t oldTableEnd = archive_.TableEnd();
        const std::uint64_t shift =
            added_.empty() ? 0 : AlignUp(NewTableEnd() - oldTableEnd, facts_.Alignment);
        std::set<std::uint32_t> overlapping;
        for (const EntryPair& pair : facts_.Overlapping) {
            overlapping.insert(pair.First - 1);
            overlapping.insert(pair.Second - 1);
        }
        std::map<std::pair<std::uint32_t, std::uint32_t>, std::size_t> sharing;
        for (std::uint32_t i = 0; i < original; ++i) {
            const XpacEntry& entry = records_[i];
            if (entry.DataSize != 0) {
                ++sharing[{entry.DataOffset, entry.DataSize}];
            }
            if (shift == 0) {
                continue;
            }
            if (entry.DataOffset >= oldTableEnd) {
                SetOffset(i, entry.DataOffset + shift);
            } else if (entry.DataSize != 0) {
                throw PackRefusal("Files cannot be added: the data of " + Label(i) +
                                  " lies inside the header or the table, which grows");
            }
        }
        std::uint64_t end = archive_.Size() + shift;
        std::vector<Piece> inPlace;
        for (const FileGroup& group : groups_) {
            if (!group.Changed) {
                continue;
            }
            const XpacEntry stored = archive_.Entries()[group.Entries.front()];
            if (FitsInPlace(group, overlapping, sharing)) {
                inPlace.push_back(
                    {stored.DataOffset + shift, treeData_[*group.Changed].Size, group.Changed, 0});
                SetData(group, stored.DataOffset + shift);
                summary_.InPlace += static_cast<std::uint32_t>(group.Entries.size());
            } else {
                SetData(group, Append(*group.Changed, end));
                summary_.Moved += static_cast<std::uint32_t>(group.Entries.size());
            }
        }
        for (const auto& [index, tree] : added_) {
            SetOffset(index, Append(tree, end));
        }
        // The original's bytes behind its table, with the changed files that fit over them.
        std::sort(inPlace.begin(), inPlace.end(),
                  [](const Piece& a, const Piece& b) { return a.At < b.At; });
        std::uint64_t from = oldTableEnd;
        for (const Piece& piece : inPlace) {
            pieces_.push_back({from + shift, piece.At - shift - from, std::nullopt, from});
            pieces_.push_back(piece);
            from = piece.At - shift + piece.Size;
        }
        pieces_.push_back({from + shift, archive_.Size() - from, std::nullopt, from});
        end_ = end;
    }

    void LayOutAgain() {
        const std::uint32_t original = static_cast<std::uint32_t>(archive_.Entries().size());
        std::vector<std::optional<std::size_t>> groupOf(original);
        for (std::size_t g = 0; g < groups_.size(); ++g) {
            if (groups_[g].Changed) {
                for (const std::uint32_t i : groups_[g].Entries) {
                    groupOf[i] = g;
                }
            }
        }
        std::vector<std::uint32_t> order(original);
        for (std::uint32_t i = 0; i < original; ++i) {
            order[i] = i;
        }
        const std::vector<XpacEntry>& stored = archive_.Entries();
        std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
            return std::pair(stored[a].DataOffset, stored[a].DataSize) <
                   std::pair(stored[b].DataOffset, stored[b].DataSize);
        });
        std::uint64_t end = NewTableEnd();
        std::set<std::size_t> placedGroups;
        std::optional<std::uint32_t> lastCopied; // the last entry whose stored bytes were copied
        for (const std::uint32_t i : order) {
            const XpacEntry& entry = stored[i];
            if (groupOf[i]) {
                if (placedGroups.insert(*groupOf[i]).second) {
                    const FileGroup& group = groups_[*groupOf[i]];
                    SetData(group, Append(*group.Changed, end));
                    summary_.Moved += static_cast<std::uint32_t>(group.Entries.size());
                }
            } else if (entry.DataSize == 0) {
                SetOffset(i, end);
            } else if (lastCopied && stored[*lastCopied].DataOffset == entry.DataOffset &&
                       stored[*lastCopied].DataSize == entry.DataSize) {
                records_[i].DataOffset = records_[*lastCopied].DataOffset;
            } else {
                if (LiesOutside(entry, archive_.Size())) {
                    throw PackRefusal("The archive cannot be laid out again: the data of " +
                                      Label(i) + " lies outside the file");
                }
                const std::uint64_t at = AlignUp(end, facts_.Alignment);
                pieces_.push_back({at, entry.DataSize, std::nullopt, entry.DataOffset});
                SetOffset(i, at);
                end = at + entry.DataSize;
                lastCopied = i;
            }
        }
        for (const auto& [index, tree] : added_) {
            SetOffset(index, Append(tree, end));
        }
        end_ = end;
    }

    std::uint32_t InArchiveOrder(std::uint32_t value, bool bigEndian) const {
        return bigEndian ? SwapBytes32(value) : value;
    }

    std::uint32_t TreeCrc32(const TreeData& data) const {
        const std::uint32_t crc =
            ReadTreeFile(data, [&] { return RangeCrc32(*data.File, 0, data.Size); });
        RefuseChangedWhileRead(data);
        return crc;
    }

    void SetFifthWords() {
        const FifthWordFacts& fifth = facts_.FifthWords;
        switch (fifth.Meaning) {
        case FifthWordMeaning::Crc32: {
            std::uint32_t computed = 0;
            for (const FileGroup& group : groups_) {
                if (group.Changed) {
                    const std::uint32_t crc = TreeCrc32(treeData_[*group.Changed]);
                    for (const std::uint32_t i : group.Entries) {
                        records_[i].FifthWord = InArchiveOrder(crc, fifth.BigEndian);
                        ++computed;
                    }
                }
            }
            for (const auto& [index, tree] : added_) {
                records_[index].FifthWord =
                    InArchiveOrder(TreeCrc32(treeData_[tree]), fifth.BigEndian);
                ++computed;
            }
            if (computed != 0) {
                summary_.Updated.push_back("the fifth word (CRC-32 of the data) of " +
                                           std::to_string(computed) + " entries");
            }
            break;
        }
        case FifthWordMeaning::Index:
            for (const auto& [index, tree] : added_) {
                records_[index].FifthWord = InArchiveOrder(index + fifth.Value, fifth.BigEndian);
            }
            break;
        case FifthWordMeaning::Constant:
            for (const auto& [index, tree] : added_) {
                records_[index].FifthWord = fifth.Value;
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

    // The header and the table as they go into the new archive.
    std::vector<unsigned char> NewHead() {
        std::array<std::uint32_t, 6> words = archive_.StoredWords();
        if (!added_.empty()) {
            words[3] =
                InArchiveOrder(static_cast<std::uint32_t>(records_.size()), facts_.BigEndian);
        }
        RewriteFileSizeWords(words);
        std::vector<unsigned char> head(static_cast<std::size_t>(NewTableEnd()));
        XpacHeader stored{words[0], words[1], words[2], words[3], words[4], words[5]};
        EncodeHeader(stored, false, head.data());
        for (std::size_t i = 0; i < records_.size(); ++i) {
            EncodeEntry(records_[i], facts_.BigEndian,
                        head.data() + kXpacHeaderSize + i * kXpacEntrySize);
        }
        return head;
    }

    // An untouched entry whose data lies inside the header or the table keeps its bytes only
    // while the head around them stays as it was; laid out again, its bytes are copied instead.
    void RefuseChangesUnderEntries(const std::vector<unsigned char>& head) const {
        std::vector<unsigned char> stored;
        for (const std::uint32_t position : facts_.InsideTable) {
            const std::uint32_t i = position - 1;
            const XpacEntry& entry = archive_.Entries()[i];
            if (records_[i].DataOffset != entry.DataOffset) {
                continue; // its bytes are copied or come from the tree
            }
            const std::uint64_t end = std::min<std::uint64_t>(EndOf(entry), head.size());
            stored.resize(static_cast<std::size_t>(end - entry.DataOffset));
            const std::size_t got =
                archive_.File().ReadAt(entry.DataOffset, stored.data(), stored.size());
            if (!std::equal(stored.begin(), stored.begin() + static_cast<std::ptrdiff_t>(got),
                            head.begin() + entry.DataOffset)) {
                throw PackRefusal("The data of " + Label(i) + " (bytes " +
                                  std::to_string(entry.DataOffset) + " to " +
                                  std::to_string(EndOf(entry) - 1) +
                                  ") lies inside the header or the table, and this pack changes "
                                  "those bytes; --compact keeps them");
            }
        }
    }

    void Write(const std::vector<unsigned char>& head) {
        std::sort(pieces_.begin(), pieces_.end(),
                  [](const Piece& a, const Piece& b) { return a.At < b.At; });
        // A kill cannot be caught: a pack into this folder removes the temporaries that killed
        // runs left there, as unpack does in the folders it writes into.
        RemoveStaleTemporaryNames(OutputFolder::AtPath(FolderPart(newPath_), newPath_));
        NewFile file(newPath_);
        HoleWriter out(file);
        ReadWindow archiveWindow;
        out.Write(head.data(), head.size());
        for (const Piece& piece : pieces_) {
            out.Zeros(piece.At - out.Position());
            const CopyProgress written = [this, &piece](std::uint64_t done, std::uint64_t) {
                progress_.Written(piece.At + done, end_);
            };
            if (piece.Tree) {
                const TreeData& data = treeData_[*piece.Tree];
                // A window of its own for each file.
                ReadWindow window;
                ReadTreeFile(data, [&] { out.Copy(*data.File, 0, piece.Size, window, written); });
                RefuseChangedWhileRead(data);
            } else {
                out.Copy(archive_.File(), piece.From, piece.Size, archiveWindow, written);
            }
            progress_.Written(out.Position(), end_);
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
    TreeFiles tree_;
    ArchiveFacts facts_;
    std::vector<XpacEntry> records_;
    std::vector<std::string> names_;
    std::vector<FileGroup> groups_;
    std::vector<TreeData> treeData_;
    std::vector<std::pair<std::uint32_t, std::size_t>> added_; // the entry and its tree data
    std::vector<Piece> pieces_;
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
    return {CountWithNoun(summary.Unchanged, "entry", "entries") + " unchanged",
            std::to_string(summary.InPlace) + " changed in place",
            std::to_string(summary.Moved) + " moved to the end",
            std::to_string(summary.Added) + " added",
            std::to_string(summary.FromOriginal) + " taken from the original"};
}

} // namespace gritwheel
