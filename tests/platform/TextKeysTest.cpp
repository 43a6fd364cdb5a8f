/*
 * Checks ASCII case folding and the 64-bit FNV-1a hash, both of which work byte by byte.
 */
#include "platform/TextKeys.h"

#include <gtest/gtest.h>

namespace gritwheel {
namespace {

TEST(TextKeysTest, FoldsOnlyTheAsciiLetters) {
    // '@', '[', '`' and '{' sit right beside the letter ranges, where a wrong bound would show.
    // The length of 14 takes in the literal's closing zero byte.
    const std::string bytes("Az@[`{09 \x80\xC4\xE4\xFF", 14);
    EXPECT_EQ(AsciiLowered(bytes), std::string("az@[`{09 \x80\xC4\xE4\xFF", 14));
    EXPECT_EQ(AsciiUppered(bytes), std::string("AZ@[`{09 \x80\xC4\xE4\xFF", 14));
    // All byte values are tried, so those from 128 up must come back unchanged, whether char is
    // signed or not.
    for (int c = 0; c < 256; ++c) {
        const char byte = static_cast<char>(c);
        const bool upper = c >= 'A' && c <= 'Z';
        const bool lower = c >= 'a' && c <= 'z';
        EXPECT_EQ(AsciiLower(byte), upper ? static_cast<char>(c + 32) : byte) << c;
        EXPECT_EQ(AsciiUpper(byte), lower ? static_cast<char>(c - 32) : byte) << c;
    }
}

TEST(TextKeysTest, HashesAsFnv1aWithSixtyFourBits) {
    // The published test values of 64-bit FNV-1a.
    const struct {
        const char* text;
        std::uint64_t hash;
    } cases[] = {
        {"", 0xcbf29ce484222325u},
        {"a", 0xaf63dc4c8601ec8cu},
        {"foobar", 0x85944171f73967e8u},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Fnv64(c.text), c.hash) << c.text;
    }
    // Hashing on from a start gives the hash of the whole.
    EXPECT_EQ(Fnv64("bar", Fnv64("foo")), Fnv64("foobar"));
    // One step from the start value equals hashing a one-letter text.
    EXPECT_EQ(FnvOn(kFnvStart, 'a'), Fnv64("a"));
}

} // namespace
} // namespace gritwheel
