#pragma once

#include "namebase/NameBase.h"
#include "platform/Error.h"
#include "platform/PathHash.h"
#include "xpac/EntryType.h"
#include "xpac/XpacRecords.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace gritwheel {

// A row of a catalog: its entry's place in the table, 0 for the first record.
using CatalogRow = std::uint32_t;
// A folder of a catalog's tree; 0 is the root.
using CatalogFolderIndex = std::uint32_t;
inline constexpr CatalogFolderIndex kCatalogRoot = 0;

// Told while a catalog opens: `done` of `total` entries read (every few thousand and at the
// end). Returning false stops the opening, which then raises OpeningStopped.
using OpeningProgress = std::function<bool(std::uint32_t done, std::uint32_t total)>;

class OpeningStopped : public Error {
public:
    using Error::Error;
};

// The most rows a catalog holds unless told otherwise: a table that claims more (a lying count
// in a sparse file) is shown as far as this, so that it costs bounded memory.
inline constexpr std::uint32_t kMostCatalogRows = 1u << 24;

// One folder of the tree: its entries directly in it and with everything below it.
struct CatalogFolder {
    std::string_view Name; // its own part, empty for the root
    CatalogFolderIndex Parent = kCatalogRoot;
    std::uint32_t DirectEntries = 0;
    std::uint64_t DirectBytes = 0;  // the entries' sizes
    std::uint32_t EntriesBelow = 0; // itself included
    std::uint64_t BytesBelow = 0;
};

// What an archive holds, read without writing anything: every record through the run's own
// reader, its name resolved as the run resolves it through the shared name base (which must
// outlive the catalog and stay unchanged: a reloaded base means a new catalog), and the type
// an unknown entry's bytes show, as typed unknowns sniff it. The rows are the entries in table
// order; what the window shows are lists of row indices over it.
class ArchiveCatalog {
public:
    // Raises the run's errors: CannotOpenFile, ArchiveTruncated inside the header,
    // ArchiveRejected for a refused header; OpeningStopped when `progress` says stop. A table
    // that ends early (or claims more than kMostCatalogRows) opens as far as it is there, and
    // TruncatedAt says where.
    ArchiveCatalog(const std::string& archivePath, const NameBase& base,
                   const OpeningProgress& progress = {}, std::uint32_t mostRows = kMostCatalogRows);

    ArchiveCatalog(const ArchiveCatalog&) = delete;
    ArchiveCatalog& operator=(const ArchiveCatalog&) = delete;
    ArchiveCatalog(ArchiveCatalog&&) = default;

    // The archive's path, absolute, as the run names it.
    const std::string& Path() const { return path_; }
    // The name base the names come from.
    const NameBase& Base() const { return *base_; }
    bool BigEndian() const { return bigEndian_; }
    std::uint64_t ArchiveSize() const { return archiveSize_; }
    // The entries the header claims, and the rows there are.
    std::uint32_t ClaimedCount() const { return claimedCount_; }
    std::uint32_t RowCount() const { return static_cast<std::uint32_t>(records_.size()); }
    // The rows' sizes together.
    std::uint64_t TotalBytes() const { return totalBytes_; }

    // Where the table ended before its count: the rows read (empty when all were), and the
    // run's text for it.
    std::optional<std::uint32_t> TruncatedAt() const { return truncatedAt_; }
    const std::string& TableEndText() const { return tableEndText_; }

    // The row's entry as the run reads it; its 1-based index is row + 1.
    XpacEntry Entry(CatalogRow row) const;
    PathHash Hash(CatalogRow row) const { return records_[row].Hash; }
    std::uint32_t Offset(CatalogRow row) const { return records_[row].Offset; }
    std::uint32_t ZSize(CatalogRow row) const { return records_[row].ZSize; }
    std::uint32_t Size(CatalogRow row) const { return records_[row].Size; }
    // Whether the name base lacks a name for it (or its name cannot be written as it stands).
    bool Unknown(CatalogRow row) const { return records_[row].NameLine == kNoLine; }
    // What an unknown entry's bytes show; none for a named one, whose name says it.
    std::optional<EntryType> Type(CatalogRow row) const;
    // Whether its range reaches beyond the archive's end.
    bool OutsideArchive(CatalogRow row) const;

    // The name as the run resolves it, "/" between its parts.
    std::string Name(CatalogRow row) const;
    // The same without a copy where it can: a named entry's text is the base's, an unknown
    // one's is made in `room`.
    std::string_view NameIn(CatalogRow row, std::string& room) const;
    // The name as `list` shows it: control bytes and backslashes escaped.
    std::string DisplayName(CatalogRow row) const;

    // The folder tree: folders from the names' parts ("__Unknown" one of its own), each
    // folder's children in the order their first entry comes.
    std::uint32_t FolderCount() const { return static_cast<std::uint32_t>(folders_.size()); }
    const CatalogFolder& Folder(CatalogFolderIndex folder) const { return folders_[folder]; }
    std::span<const CatalogFolderIndex> Children(CatalogFolderIndex folder) const;
    // The folder's path from the root, "/" between the parts and none at the end.
    std::string FolderPath(CatalogFolderIndex folder) const;
    // The folder a row's entry is in.
    CatalogFolderIndex FolderOf(CatalogRow row) const { return rowFolders_[row]; }
    // The rows directly in the folder, or in it and below, in table order within each folder.
    std::span<const CatalogRow> RowsOf(CatalogFolderIndex folder, bool below) const;
    // Every row, in table order.
    std::vector<CatalogRow> AllRows() const;

private:
    static constexpr std::uint32_t kNoLine = 0xFFFFFFFF;
    // 24 bytes a row.
    struct Record {
        PathHash Hash = 0;
        std::uint32_t Offset = 0;
        std::uint32_t ZSize = 0;
        std::uint32_t Size = 0;
        std::uint32_t FifthWord = 0;
        std::uint32_t NameLine = kNoLine; // the base's line, or kNoLine for an unknown entry
    };
    struct FolderPlace {
        std::uint32_t FirstChild = 0; // into children_
        std::uint32_t ChildCount = 0;
        std::uint32_t FirstRow = 0; // into treeRows_
        std::uint32_t DirectEnd = 0;
        std::uint32_t BelowEnd = 0;
    };

    void Read(const OpeningProgress& progress, std::uint32_t mostRows);
    void BuildTree();

    const NameBase* base_;
    std::string path_;
    bool bigEndian_ = false;
    std::uint64_t archiveSize_ = 0;
    std::uint32_t claimedCount_ = 0;
    std::uint64_t totalBytes_ = 0;
    std::optional<std::uint32_t> truncatedAt_;
    std::string tableEndText_;
    std::vector<Record> records_;
    // One byte a row: the sniffed type of an unknown entry + 1, 0 for none.
    std::vector<std::uint8_t> types_;
    std::vector<CatalogFolderIndex> rowFolders_;
    std::vector<CatalogFolder> folders_;
    std::vector<FolderPlace> places_;
    std::vector<CatalogFolderIndex> children_;
    // The rows grouped by folder, each folder's own before those of its children, so that a
    // folder and everything below it is one run.
    std::vector<CatalogRow> treeRows_;
};

} // namespace gritwheel
