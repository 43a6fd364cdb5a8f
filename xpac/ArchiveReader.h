#pragma once

#include "XpacRecords.h"
#include "platform/FileErrors.h"
#include "platform/InputFile.h"

#include <string>
#include <vector>

namespace gritwheel {

// The archive ends inside its header or its entry table.
class ArchiveTruncated : public FileError {
public:
    using FileError::FileError;
};

// An open archive: its header in host order and its entry records, read one after the other
// from the end of the header. Raises CannotOpenFile and ArchiveTruncated.
class ArchiveReader {
public:
    explicit ArchiveReader(const std::string& path);

    InputFile& File() { return file_; }
    const XpacHeader& Header() const { return header_; }
    // The header as stored: each word its four bytes read little-endian, whatever the order.
    const XpacHeader& StoredHeader() const { return stored_; }
    bool Accepted() const { return accepted_; }
    bool BigEndian() const { return bigEndian_; }
    // Records to read: zero for a rejected archive or a count that is not above zero.
    std::uint32_t EntryCount() const { return entryCount_; }

    // Reads record `index` (1-based, in order) of the table.
    XpacEntry NextEntry();

private:
    // Reads the table in blocks when both byte orders read a table that fits.
    bool OrderByRecords(const XpacHeader& stored, bool chosenBigEndian);
    void FillTable();

    InputFile file_;
    XpacHeader stored_;
    XpacHeader header_;
    bool accepted_ = false;
    bool bigEndian_ = false;
    std::uint32_t entryCount_ = 0;
    std::uint32_t entriesRead_ = 0;
    std::vector<unsigned char> table_;
    std::size_t tableUsed_ = 0;
};

} // namespace gritwheel
