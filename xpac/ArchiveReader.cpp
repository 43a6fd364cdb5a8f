#include "ArchiveReader.h"

#include <algorithm>

namespace gritwheel {

namespace {
constexpr std::size_t kEntriesPerRead = 4096;
}

ArchiveReader::ArchiveReader(const std::string& path) : file_(path) {
    unsigned char bytes[kXpacHeaderSize];
    file_.Seek(0);
    const std::size_t got = file_.Read(bytes, sizeof bytes);
    if (got < sizeof bytes) {
        throw ArchiveTruncated("The archive \"" + path + "\" ends inside its header, after " +
                               std::to_string(got) + " of " + std::to_string(kXpacHeaderSize) +
                               " bytes");
    }
    stored_ = DecodeHeader(bytes);
    accepted_ = IsAcceptable(stored_);
    if (!accepted_) {
        header_ = stored_;
        return;
    }
    const ByteOrderChoice choice = ChooseByteOrder(stored_, file_.Size());
    bigEndian_ =
        choice.RecordsDecide ? OrderByRecords(stored_, choice.BigEndian) : choice.BigEndian;
    header_ = InHostOrder(stored_, bigEndian_);
    entryCount_ = RecordsToRead(header_);
}

bool ArchiveReader::OrderByRecords(const XpacHeader& stored, bool chosenBigEndian) {
    RecordEvidence evidence(stored, chosenBigEndian, file_.Size());
    std::vector<unsigned char> block(kEntriesPerRead * kXpacEntrySize);
    std::uint64_t offset = kXpacHeaderSize;
    // The evidence says how many more records it needs, and zero ends the loop.
    while (const std::uint64_t wanted = evidence.RecordsWanted()) {
        const std::size_t records =
            static_cast<std::size_t>(std::min<std::uint64_t>(wanted, kEntriesPerRead));
        // Both tables fit, so a short read means the file shrank meanwhile: the count's
        // reading stands and the table's end is found where it is.
        const std::size_t got = file_.ReadAt(offset, block.data(), records * kXpacEntrySize);
        evidence.Feed(block.data(), got / kXpacEntrySize);
        if (got < records * kXpacEntrySize) {
            return chosenBigEndian;
        }
        offset += got;
    }
    return evidence.BigEndian();
}

void ArchiveReader::FillTable() {
    // A table of 5000 entries is read as 4096 records and then 904, never running on into the
    // data.
    const std::size_t entries = std::min<std::size_t>(kEntriesPerRead, entryCount_ - entriesRead_);
    table_.resize(entries * kXpacEntrySize);
    // Cuts the block to the bytes really read, which is how NextEntry notices a file that ends
    // early.
    table_.resize(file_.Read(table_.data(), table_.size()));
    tableUsed_ = 0;
}

XpacEntry ArchiveReader::NextEntry() {
    // Blocks are asked for in whole records, so a partial one is left over only where a read came
    // up short.
    if (tableUsed_ + kXpacEntrySize > table_.size()) {
        FillTable();
        if (table_.size() < kXpacEntrySize) {
            throw ArchiveTruncated(
                "The archive \"" + file_.Path() + "\" ends inside its entry table, at entry " +
                std::to_string(entriesRead_ + 1) + " of " + std::to_string(entryCount_));
        }
    }
    const XpacEntry entry = DecodeEntry(table_.data() + tableUsed_, bigEndian_);
    tableUsed_ += kXpacEntrySize;
    ++entriesRead_;
    return entry;
}

} // namespace gritwheel
