#include "ArchiveBuilder.h"

namespace gritwheel {

std::string BuildArchive(const std::vector<BuiltEntry>& entries, bool bigEndian) {
    std::string bytes(kXpacHeaderSize + entries.size() * kXpacEntrySize, '\0');
    XpacHeader header;
    header.ThirdWord = 1;
    header.EntryCount = static_cast<std::uint32_t>(entries.size());
    EncodeHeader(header, bigEndian, reinterpret_cast<unsigned char*>(bytes.data()));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        XpacEntry record;
        record.NameHash = entries[i].NameHash;
        record.DataOffset = static_cast<std::uint32_t>(bytes.size());
        record.DataSize = static_cast<std::uint32_t>(entries[i].Data.size());
        record.ZSize = entries[i].ZSize;
        record.FifthWord = entries[i].FifthWord;
        EncodeEntry(record, bigEndian,
                    reinterpret_cast<unsigned char*>(bytes.data()) + kXpacHeaderSize +
                        i * kXpacEntrySize);
        bytes += entries[i].Data;
    }
    return bytes;
}

} // namespace gritwheel
