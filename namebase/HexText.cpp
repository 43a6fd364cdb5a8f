/*
 * Fills the digits from the last place back, four bits a step, so 0x1F gives "0000001F".
 */
#include "HexText.h"

namespace gritwheel {

std::string HexText8(std::uint32_t value) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text(8, '0');
    for (int i = 7; i >= 0; --i) {
        text[static_cast<std::size_t>(i)] = digits[value & 0xF];
        value >>= 4;
    }
    return text;
}

} // namespace gritwheel
