/*
 * Checks the rule by which a message gets a closing period: its last byte decides, and a period is
 * added when that byte is greater than 0x2E, the full stop itself. A table pairs messages with the
 * text expected back, and one parameterized test body compares them.
 */
#include "xpac/MessageText.h"

#include <cctype>
#include <gtest/gtest.h>

namespace gritwheel {
namespace {

struct PeriodCase {
    std::string message;
    std::string shown;
};

// Letters and digits as they are, every other byte as _ and two hex digits.
void PrintTo(const PeriodCase& c, std::ostream* out) {
    static constexpr char digits[] = "0123456789ABCDEF";
    *out << (c.message.empty() ? "empty" : "");
    for (const char ch : c.message) {
        // A plain char may be negative, which std::isalnum does not accept and which would break
        // the digit lookups. With the cast, 0xE9 prints as _E9.
        const auto byte = static_cast<unsigned char>(ch);
        // std::isalnum follows the current C locale, so the 0x80 bound keeps the output plain
        // ASCII under any locale.
        if (std::isalnum(byte) && byte < 0x80) {
            *out << ch;
        } else {
            *out << '_' << digits[byte >> 4] << digits[byte & 0xF];
        }
    }
}

class WithClosingPeriodTest : public ::testing::TestWithParam<PeriodCase> {};

TEST_P(WithClosingPeriodTest, AddsAPeriodOnlyAfterBytesAboveTheFullStop) {
    EXPECT_EQ(WithClosingPeriod(GetParam().message), GetParam().shown);
}

// A hyphen is 0x2D and stays bare; a slash is 0x2F and gets the period. The row with a zero byte
// passes its length, 4, because a string built from the literal alone would end before that byte.
INSTANTIATE_TEST_SUITE_P(
    RuleTable, WithClosingPeriodTest,
    ::testing::Values(PeriodCase{"", ""}, PeriodCase{"Stream read error", "Stream read error."},
                      PeriodCase{"ends in 7", "ends in 7."}, PeriodCase{"(paren)", "(paren)"},
                      PeriodCase{"done.", "done."}, PeriodCase{"Invalid!", "Invalid!"},
                      PeriodCase{"quoted \"x\"", "quoted \"x\""}, PeriodCase{"a #", "a #"},
                      PeriodCase{"a $", "a $"}, PeriodCase{"50%", "50%"}, PeriodCase{"a &", "a &"},
                      PeriodCase{"it'", "it'"}, PeriodCase{"a (", "a ("}, PeriodCase{"a *", "a *"},
                      PeriodCase{"a +", "a +"}, PeriodCase{"a,", "a,"}, PeriodCase{"a -", "a -"},
                      PeriodCase{"trailing ", "trailing "}, PeriodCase{"tab\t", "tab\t"},
                      PeriodCase{"line\n", "line\n"},
                      PeriodCase{std::string("nul\0", 4), std::string("nul\0", 4)},
                      // The first bytes above the full stop.
                      PeriodCase{"a/", "a/."}, PeriodCase{"a0", "a0."}, PeriodCase{"a:", "a:."},
                      PeriodCase{"a?", "a?."}, PeriodCase{"a~", "a~."},
                      // Bytes of 0x80 and up are above the full stop too, not negative.
                      PeriodCase{"caf\xE9", "caf\xE9."}, PeriodCase{"\xFF", "\xFF."}));

} // namespace
} // namespace gritwheel
