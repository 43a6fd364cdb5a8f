#include "EntryType.h"

#include "platform/InputFile.h"

#include <algorithm>
#include <array>
#include <string>

namespace gritwheel {

namespace {
struct TypeText {
    std::string_view Name;
    std::string_view Extension;
};

constexpr std::array<TypeText, 11> kTypeTexts = {{{"DDS", ".dds"},
                                                  {"PNG", ".png"},
                                                  {"JPEG", ".jpg"},
                                                  {"TGA", ".tga"},
                                                  {"OGG", ".ogg"},
                                                  {"WAV", ".wav"},
                                                  {"RIFF", ".riff"},
                                                  {"BIK", ".bik"},
                                                  {"XML", ".xml"},
                                                  {"TXT", ".txt"},
                                                  {"?", ""}}};

constexpr std::string_view kTgaFooter{"TRUEVISION-XFILE.\0", 18};

// Text: no NUL and no control byte but tab, line feed and carriage return; bytes from 0x80 on
// may be UTF-8 or a code page.
bool LooksLikeText(std::string_view bytes) {
    return !bytes.empty() && std::all_of(bytes.begin(), bytes.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte >= 0x20 ? byte != 0x7F : (byte == '\t' || byte == '\n' || byte == '\r');
    });
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

std::string_view WithoutLeadingSpace(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF")) {
        text.remove_prefix(3);
    }
    while (!text.empty() &&
           (text[0] == ' ' || text[0] == '\t' || text[0] == '\r' || text[0] == '\n')) {
        text.remove_prefix(1);
    }
    return text;
}
} // namespace

std::string_view TypeName(EntryType type) {
    return kTypeTexts[static_cast<std::size_t>(type)].Name;
}

std::string_view TypeExtension(EntryType type) {
    return kTypeTexts[static_cast<std::size_t>(type)].Extension;
}

std::optional<EntryType> TypeNamed(std::string_view name) {
    for (int t = 0; t < static_cast<int>(EntryType::Unknown); ++t) {
        const auto type = static_cast<EntryType>(t);
        if (SameIgnoringCase(TypeName(type), name)) {
            return type;
        }
    }
    return std::nullopt;
}

EntryType SniffType(std::string_view head, std::string_view tail) {
    if (head.starts_with("DDS ")) {
        return EntryType::Dds;
    }
    if (head.starts_with("\x89PNG\r\n\x1A\n")) {
        return EntryType::Png;
    }
    if (head.starts_with("\xFF\xD8\xFF")) {
        return EntryType::Jpeg;
    }
    if (head.starts_with("OggS")) {
        return EntryType::Ogg;
    }
    if (head.starts_with("RIFF") && head.size() >= 12) {
        return head.substr(8, 4) == "WAVE" ? EntryType::Wav : EntryType::Riff;
    }
    if (head.starts_with("BIK") || head.starts_with("KB2")) {
        return EntryType::Bink;
    }
    if (tail == kTgaFooter) {
        return EntryType::Tga;
    }
    const std::string_view trimmed = WithoutLeadingSpace(head);
    if (trimmed.starts_with("<?xml")) {
        return EntryType::Xml;
    }
    if (LooksLikeText(head)) {
        return EntryType::Text;
    }
    return EntryType::Unknown;
}

EntryType SniffEntryType(const InputFile& archive, const XpacEntry& entry) {
    const std::uint64_t size = entry.DataSize;
    std::string head(static_cast<std::size_t>(std::min<std::uint64_t>(size, kSniffHeadBytes)),
                     '\0');
    head.resize(archive.ReadAt(entry.DataOffset, head.data(), head.size()));
    std::string tail;
    if (size >= kSniffTailBytes) {
        tail.resize(kSniffTailBytes);
        tail.resize(
            archive.ReadAt(entry.DataOffset + size - kSniffTailBytes, tail.data(), tail.size()));
        if (tail.size() != kSniffTailBytes) {
            tail.clear();
        }
    }
    return SniffType(head, tail);
}

} // namespace gritwheel
