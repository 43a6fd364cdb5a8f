#pragma once

#include "XpacRecords.h"

#include <optional>
#include <string_view>

namespace gritwheel {

class InputFile;

// What an entry's bytes show it to be, for entries without a name.
enum class EntryType { Dds, Png, Jpeg, Tga, Ogg, Wav, Riff, Bink, Xml, Text, Unknown };

// The type's short name as listed ("DDS", "PNG", ..., "?" when nothing fits).
std::string_view TypeName(EntryType type);
// The file extension with its dot (".dds"), or empty when nothing fits.
std::string_view TypeExtension(EntryType type);
// The type whose short name `name` is, in either case ("dds", "Png"); none for "?" and any
// other text.
std::optional<EntryType> TypeNamed(std::string_view name);

// How many bytes the sniffer wants from the start and from the end of an entry.
inline constexpr std::size_t kSniffHeadBytes = 512;
inline constexpr std::size_t kSniffTailBytes = 18;

// `head` is the entry's first bytes (up to kSniffHeadBytes), `tail` its last kSniffTailBytes or
// empty when the entry is shorter. TGA files have no signature at their start, only a footer.
EntryType SniffType(std::string_view head, std::string_view tail);

// Reads what SniffType needs of the entry's range; a range past the archive's end is sniffed on
// the bytes that are there.
EntryType SniffEntryType(const InputFile& archive, const XpacEntry& entry);

} // namespace gritwheel
