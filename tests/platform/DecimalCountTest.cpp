// One count parser for every option and tool that takes a number.
#include "platform/DecimalCount.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <string>

namespace {

constexpr std::uint64_t kMost64 = std::numeric_limits<std::uint64_t>::max();

struct CountCase {
    std::string Text;
    std::uint64_t Least;
    std::uint64_t Most;
    std::optional<std::uint64_t> Count;
};

TEST(DecimalCountTest, TakesDecimalDigitsInRangeAndNothingElse) {
    const CountCase cases[] = {
        {"1", 1, 64, 1},
        {"64", 1, 64, 64},
        {"007", 1, 64, 7},
        {"0", 0, kMost64, 0},
        {"18446744073709551615", 0, kMost64, kMost64},
        {"0", 1, 64, std::nullopt},
        {"65", 1, 64, std::nullopt},
        {"1024", 1, 1024, 1024},
        {"1025", 1, 1024, std::nullopt},
        {"18446744073709551616", 0, kMost64, std::nullopt},
        {"99999999999999999999999", 1, 64, std::nullopt},
        {"", 0, kMost64, std::nullopt},
        {"+4", 1, 64, std::nullopt},
        {"-4", 1, 64, std::nullopt},
        {" 4", 1, 64, std::nullopt},
        {"4 ", 1, 64, std::nullopt},
        {"4x", 1, 64, std::nullopt},
        {"0x10", 0, kMost64, std::nullopt},
        {"1e3", 0, kMost64, std::nullopt},
        {"4.0", 1, 64, std::nullopt},
        {"\xD9\xA4", 0, kMost64, std::nullopt}, // an Arabic-Indic four
        {std::string("4\0", 2), 1, 64, std::nullopt},
    };
    for (const CountCase& c : cases) {
        EXPECT_EQ(gritwheel::DecimalCount(c.Text, c.Least, c.Most), c.Count)
            << "\"" << c.Text << "\" from " << c.Least << " to " << c.Most;
    }
}

} // namespace
