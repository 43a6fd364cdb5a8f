#include "platform/CountWithNoun.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <limits>

namespace {

constexpr std::uint64_t kMost64 = std::numeric_limits<std::uint64_t>::max();

TEST(CountWithNounTest, TheNounAgreesWithTheCount) {
    struct NounCase {
        std::uint64_t Count;
        const char* Text;
    };
    const NounCase cases[] = {
        {0, "0 entries"},
        {1, "1 entry"},
        {2, "2 entries"},
        {11, "11 entries"},
        {kMost64, "18446744073709551615 entries"},
    };
    for (const NounCase& c : cases) {
        EXPECT_EQ(gritwheel::CountWithNoun(c.Count, "entry", "entries"), c.Text);
    }
}

} // namespace
