#include "NameText.h"

#include <algorithm>

namespace gritwheel {

namespace {
bool NeedsEscape(unsigned char byte) {
    return byte < 0x20 || byte == 0x7F || byte == '\\';
}
} // namespace

std::string EscapedName(std::string_view name) {
    if (std::none_of(name.begin(), name.end(),
                     [](char c) { return NeedsEscape(static_cast<unsigned char>(c)); })) {
        return std::string(name);
    }
    constexpr char kDigits[] = "0123456789ABCDEF";
    std::string shown;
    shown.reserve(name.size() + 8);
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (!NeedsEscape(byte)) {
            shown += c;
        } else if (c == '\t') {
            shown += "\\t";
        } else if (c == '\n') {
            shown += "\\n";
        } else if (c == '\r') {
            shown += "\\r";
        } else if (c == '\\') {
            shown += "\\\\";
        } else {
            shown += "\\x";
            shown += kDigits[byte >> 4];
            shown += kDigits[byte & 0x0F];
        }
    }
    return shown;
}

} // namespace gritwheel
