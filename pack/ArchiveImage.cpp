/*
 * Loads an archive's header and all its records while constructing, so that later questions about
 * them need no further reading.
 */
#include "ArchiveImage.h"

#include "PackErrors.h"
#include "xpac/RunTexts.h"

namespace gritwheel {

ArchiveImage::ArchiveImage(const std::string& path) : reader_(path), file_(reader_.File()) {
    if (!reader_.Accepted()) {
        throw PackRefusal(path + ": " + kInvalidArchiveText);
    }
    unsigned char bytes[kXpacHeaderSize];
    // The header is read again here to keep its words as stored, whichever byte order the reader
    // chose.
    if (reader_.File().ReadAt(0, bytes, sizeof bytes) < sizeof bytes) {
        throw ArchiveTruncated("The archive \"" + path + "\" ends inside its header");
    }
    const XpacHeader stored = DecodeHeader(bytes);
    storedWords_ = {stored.FirstWord,  stored.SecondWord, stored.ThirdWord,
                    stored.EntryCount, stored.FifthWord,  stored.SixthWord};
    entries_.reserve(reader_.EntryCount());
    for (std::uint32_t i = 0; i < reader_.EntryCount(); ++i) {
        // NextEntry hands out the records in turn; the vector keeps that order.
        entries_.push_back(reader_.NextEntry());
    }
}

} // namespace gritwheel
