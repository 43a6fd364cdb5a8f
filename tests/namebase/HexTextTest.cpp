/*
 * Checks that HexText8 pads to eight upper-case digits from zero up to the largest 32-bit value,
 * with 0x0FFFFFFF and 0x10000000 on either side of the last leading zero.
 */
#include "namebase/HexText.h"

#include <gtest/gtest.h>

namespace gritwheel {
namespace {

TEST(HexText8Test, GivesEightUpperCaseDigitsWithLeadingZeros) {
    const struct {
        std::uint32_t value;
        const char* text;
    } cases[] = {{0, "00000000"},          {0xA, "0000000A"},        {0x8A56D5, "008A56D5"},
                 {0x0FFFFFFF, "0FFFFFFF"}, {0xDEADBEEF, "DEADBEEF"}, {0xFFFFFFFF, "FFFFFFFF"},
                 {0x10000000, "10000000"}};
    for (const auto& c : cases) {
        EXPECT_EQ(HexText8(c.value), c.text) << c.value;
    }
}

} // namespace
} // namespace gritwheel
