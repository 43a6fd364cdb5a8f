#include "platform/Fnv1a.h"

#include <gtest/gtest.h>

namespace gritwheel {
namespace {

TEST(Fnv1aTest, HashesAsFnv1aWithSixtyFourBits) {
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
    EXPECT_EQ(FnvOn(kFnvStart, 'a'), Fnv64("a"));
}

} // namespace
} // namespace gritwheel
