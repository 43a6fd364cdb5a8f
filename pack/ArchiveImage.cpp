#include "ArchiveImage.h"

#include "PackErrors.h"
#include "xpac/RunTexts.h"

namespace gritwheel {

ArchiveImage::ArchiveImage(const std::string& path) : reader_(path), file_(reader_.File()) {
    if (!reader_.Accepted()) {
        throw PackRefusal(path + ": " + kInvalidArchiveText);
    }
    const XpacHeader& stored = reader_.StoredHeader();
    storedWords_ = {stored.FirstWord,  stored.SecondWord, stored.ThirdWord,
                    stored.EntryCount, stored.FifthWord,  stored.SixthWord};
    entries_.reserve(reader_.EntryCount());
    for (std::uint32_t i = 0; i < reader_.EntryCount(); ++i) {
        entries_.push_back(reader_.NextEntry());
    }
}

} // namespace gritwheel
