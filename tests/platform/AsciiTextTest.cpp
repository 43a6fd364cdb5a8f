#include "platform/AsciiText.h"

#include <gtest/gtest.h>

namespace gritwheel {
namespace {

TEST(AsciiTextTest, FoldsOnlyTheAsciiLetters) {
    const std::string bytes("Az@[`{09 \x80\xC4\xE4\xFF", 14);
    EXPECT_EQ(AsciiLowered(bytes), std::string("az@[`{09 \x80\xC4\xE4\xFF", 14));
    EXPECT_EQ(AsciiUppered(bytes), std::string("AZ@[`{09 \x80\xC4\xE4\xFF", 14));
    for (int c = 0; c < 256; ++c) {
        const char byte = static_cast<char>(c);
        const bool upper = c >= 'A' && c <= 'Z';
        const bool lower = c >= 'a' && c <= 'z';
        EXPECT_EQ(AsciiLower(byte), upper ? static_cast<char>(c + 32) : byte) << c;
        EXPECT_EQ(AsciiUpper(byte), lower ? static_cast<char>(c - 32) : byte) << c;
    }
}

} // namespace
} // namespace gritwheel
