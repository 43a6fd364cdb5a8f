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
    const XpacHeader stored = DecodeHeader(bytes);
    accepted_ = IsAcceptable(stored);
    if (!accepted_) {
        header_ = stored;
        return;
    }
    bigEndian_ = IsBigEndian(stored, file_.Size());
    header_ = InHostOrder(stored, bigEndian_);
    entryCount_ = RecordsToRead(header_);
}

void ArchiveReader::FillTable() {
    const std::size_t entries = std::min<std::size_t>(kEntriesPerRead, entryCount_ - entriesRead_);
    table_.resize(entries * kXpacEntrySize);
    table_.resize(file_.Read(table_.data(), table_.size()));
    tableUsed_ = 0;
}

XpacEntry ArchiveReader::NextEntry() {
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
