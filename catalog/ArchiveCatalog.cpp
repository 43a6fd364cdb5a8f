#include "ArchiveCatalog.h"

#include "namebase/NameText.h"
#include "platform/Fnv1a.h"
#include "platform/PathParts.h"
#include "xpac/ArchiveReader.h"
#include "xpac/ArchiveRejected.h"
#include "xpac/OutputNames.h"

#include <algorithm>
#include <unordered_map>

namespace gritwheel {

namespace {
constexpr std::uint32_t kProgressStep = 4096;
constexpr std::string_view kUnknownFolderName = "__Unknown";

bool IsEitherSeparator(char c) {
    return c == '/' || c == '\\';
}

// A folder's place among its parent's children.
struct ChildKey {
    CatalogFolderIndex Parent = kCatalogRoot;
    std::string_view Part;
    bool operator==(const ChildKey&) const = default;
};

struct ChildKeyHash {
    std::size_t operator()(const ChildKey& key) const {
        return static_cast<std::size_t>(Fnv64(key.Part, kFnvStart ^ key.Parent));
    }
};
} // namespace

ArchiveCatalog::ArchiveCatalog(const std::string& archivePath, const NameBase& base,
                               const OpeningProgress& progress, std::uint32_t mostRows)
    : base_(&base), path_(AbsolutePath(archivePath)) {
    Read(progress, mostRows);
    BuildTree();
}

void ArchiveCatalog::Read(const OpeningProgress& progress, std::uint32_t mostRows) {
    ArchiveReader reader(path_);
    if (!reader.Accepted()) {
        throw ArchiveRejected(path_);
    }
    bigEndian_ = reader.BigEndian();
    archiveSize_ = reader.File().Size();
    claimedCount_ = reader.EntryCount();
    const std::size_t outRootLength = OutRoot(path_).size();
    // A count the file cannot hold gets no room beyond what the file holds.
    const std::uint64_t fitting =
        archiveSize_ >= kXpacHeaderSize ? (archiveSize_ - kXpacHeaderSize) / kXpacEntrySize : 0;
    const std::uint32_t readable = std::min(claimedCount_, mostRows);
    const auto reserved = static_cast<std::size_t>(std::min<std::uint64_t>(readable, fitting));
    records_.reserve(reserved);
    types_.reserve(reserved);
    for (std::uint32_t done = 0; done < readable; ++done) {
        if (progress && done % kProgressStep == 0 && !progress(done, claimedCount_)) {
            throw OpeningStopped("Opening \"" + path_ + "\" was stopped after " +
                                 std::to_string(done) + " of " + std::to_string(claimedCount_) +
                                 " entries");
        }
        XpacEntry entry;
        try {
            entry = reader.NextEntry();
        } catch (const ArchiveTruncated& end) {
            // The rows so far are real: the catalog shows them and says where the table ended.
            truncatedAt_ = done;
            tableEndText_ = end.what();
            break;
        }
        Record record{entry.NameHash, entry.DataOffset, entry.ZSize,
                      entry.DataSize, entry.FifthWord,  kNoLine};
        std::uint8_t type = 0;
        if (const auto line = WritableNameLine(*base_, entry.NameHash, outRootLength)) {
            record.NameLine = static_cast<std::uint32_t>(*line);
        } else {
            type = static_cast<std::uint8_t>(
                static_cast<std::uint8_t>(SniffEntryType(reader.File(), entry)) + 1);
        }
        records_.push_back(record);
        types_.push_back(type);
        totalBytes_ += entry.DataSize;
    }
    if (!truncatedAt_ && readable < claimedCount_) {
        truncatedAt_ = readable;
        tableEndText_ = "The archive \"" + path_ + "\" claims " + std::to_string(claimedCount_) +
                        " entries; the first " + std::to_string(readable) + " are shown";
    }
    if (progress && !progress(RowCount(), claimedCount_)) {
        throw OpeningStopped("Opening \"" + path_ + "\" was stopped after " +
                             std::to_string(RowCount()) + " of " + std::to_string(claimedCount_) +
                             " entries");
    }
}

void ArchiveCatalog::BuildTree() {
    folders_.assign(1, CatalogFolder{});
    rowFolders_.resize(records_.size());
    std::unordered_map<ChildKey, CatalogFolderIndex, ChildKeyHash> folderOf;
    const auto childOf = [&](CatalogFolderIndex parent, std::string_view part) {
        const auto [place, added] = folderOf.try_emplace(
            ChildKey{parent, part}, static_cast<CatalogFolderIndex>(folders_.size()));
        if (added) {
            CatalogFolder folder;
            folder.Name = part;
            folder.Parent = parent;
            folders_.push_back(folder);
        }
        return place->second;
    };
    // Neighbouring entries mostly share their folder: its text is looked up once.
    std::string_view lastFolderText;
    CatalogFolderIndex lastFolder = kCatalogRoot;
    bool anyLast = false;
    std::optional<CatalogFolderIndex> unknownFolder;
    for (CatalogRow row = 0; row < RowCount(); ++row) {
        CatalogFolderIndex folder = kCatalogRoot;
        if (Unknown(row)) {
            if (!unknownFolder) {
                unknownFolder = childOf(kCatalogRoot, kUnknownFolderName);
            }
            folder = *unknownFolder;
        } else {
            const std::string_view name = base_->Lines[records_[row].NameLine];
            const auto fileStart = std::find_if(name.rbegin(), name.rend(), IsEitherSeparator);
            const std::string_view folderText =
                name.substr(0, static_cast<std::size_t>(name.rend() - fileStart));
            if (anyLast && folderText == lastFolderText) {
                folder = lastFolder;
            } else {
                // Empty and "." parts name the folder they are in, as where the run writes.
                std::size_t start = 0;
                while (start < folderText.size()) {
                    std::size_t end = start;
                    while (end < folderText.size() && !IsEitherSeparator(folderText[end])) {
                        ++end;
                    }
                    const std::string_view part = folderText.substr(start, end - start);
                    if (!part.empty() && part != ".") {
                        folder = childOf(folder, part);
                    }
                    start = end + 1;
                }
                lastFolderText = folderText;
                lastFolder = folder;
                anyLast = true;
            }
        }
        rowFolders_[row] = folder;
        folders_[folder].DirectEntries += 1;
        folders_[folder].DirectBytes += records_[row].Size;
    }
    folderOf = {};

    // A parent is made before its children, so one pass from the back sums every subtree.
    for (CatalogFolder& folder : folders_) {
        folder.EntriesBelow = folder.DirectEntries;
        folder.BytesBelow = folder.DirectBytes;
    }
    for (std::size_t f = folders_.size(); f-- > 1;) {
        CatalogFolder& parent = folders_[folders_[f].Parent];
        parent.EntriesBelow += folders_[f].EntriesBelow;
        parent.BytesBelow += folders_[f].BytesBelow;
    }

    // Children grouped by parent, each group in the order its folders were met.
    places_.assign(folders_.size(), FolderPlace{});
    for (std::size_t f = 1; f < folders_.size(); ++f) {
        places_[folders_[f].Parent].ChildCount += 1;
    }
    std::uint32_t next = 0;
    for (FolderPlace& place : places_) {
        place.FirstChild = next;
        next += place.ChildCount;
    }
    children_.resize(folders_.size() - 1);
    std::vector<std::uint32_t> filled(folders_.size(), 0);
    for (std::size_t f = 1; f < folders_.size(); ++f) {
        const CatalogFolderIndex parent = folders_[f].Parent;
        children_[places_[parent].FirstChild + filled[parent]++] =
            static_cast<CatalogFolderIndex>(f);
    }

    // Each folder's rows, then its children's subtrees: depth first from the root.
    std::vector<std::uint32_t> cursor(folders_.size(), 0);
    std::uint32_t rowStart = 0;
    std::vector<CatalogFolderIndex> pending{kCatalogRoot};
    while (!pending.empty()) {
        const CatalogFolderIndex f = pending.back();
        pending.pop_back();
        FolderPlace& place = places_[f];
        place.FirstRow = rowStart;
        place.DirectEnd = rowStart + folders_[f].DirectEntries;
        place.BelowEnd = rowStart + folders_[f].EntriesBelow;
        cursor[f] = rowStart;
        rowStart = place.DirectEnd;
        for (std::uint32_t c = place.ChildCount; c-- > 0;) {
            pending.push_back(children_[place.FirstChild + c]);
        }
    }
    treeRows_.resize(records_.size());
    for (CatalogRow row = 0; row < RowCount(); ++row) {
        treeRows_[cursor[rowFolders_[row]]++] = row;
    }
}

XpacEntry ArchiveCatalog::Entry(CatalogRow row) const {
    const Record& record = records_[row];
    return {record.Hash, record.Offset, record.Size, record.ZSize, record.FifthWord};
}

std::optional<EntryType> ArchiveCatalog::Type(CatalogRow row) const {
    if (types_[row] == 0) {
        return std::nullopt;
    }
    return static_cast<EntryType>(types_[row] - 1);
}

bool ArchiveCatalog::OutsideArchive(CatalogRow row) const {
    return LiesOutside(Entry(row), archiveSize_);
}

std::string ArchiveCatalog::Name(CatalogRow row) const {
    std::string room;
    return std::string(NameIn(row, room));
}

std::string_view ArchiveCatalog::NameIn(CatalogRow row, std::string& room) const {
    const Record& record = records_[row];
    if (record.NameLine != kNoLine) {
        return base_->Lines[record.NameLine];
    }
    UnknownEntryNameInto(record.Hash, room);
    return room;
}

std::string ArchiveCatalog::DisplayName(CatalogRow row) const {
    std::string room;
    return EscapedName(NameIn(row, room));
}

std::span<const CatalogFolderIndex> ArchiveCatalog::Children(CatalogFolderIndex folder) const {
    const FolderPlace& place = places_[folder];
    return std::span<const CatalogFolderIndex>(children_).subspan(place.FirstChild,
                                                                  place.ChildCount);
}

std::string ArchiveCatalog::FolderPath(CatalogFolderIndex folder) const {
    std::vector<std::string_view> parts;
    for (CatalogFolderIndex f = folder; f != kCatalogRoot; f = folders_[f].Parent) {
        parts.push_back(folders_[f].Name);
    }
    std::string path;
    for (auto part = parts.rbegin(); part != parts.rend(); ++part) {
        path += path.empty() ? "" : "/";
        path += *part;
    }
    return path;
}

std::span<const CatalogRow> ArchiveCatalog::RowsOf(CatalogFolderIndex folder, bool below) const {
    const FolderPlace& place = places_[folder];
    const std::uint32_t end = below ? place.BelowEnd : place.DirectEnd;
    return std::span<const CatalogRow>(treeRows_).subspan(place.FirstRow, end - place.FirstRow);
}

std::vector<CatalogRow> ArchiveCatalog::AllRows() const {
    std::vector<CatalogRow> rows(records_.size());
    for (CatalogRow row = 0; row < RowCount(); ++row) {
        rows[row] = row;
    }
    return rows;
}

} // namespace gritwheel
