/*
 * Fixes the wording of error messages: when WithClosingPeriod adds a period, how HexText8 pads,
 * and what the file error classes say. The period depends on the last byte: one above "." (0x2E)
 * gets a period, and a lower or equal one leaves the message as it is. The file error tests join
 * the two halves, since a reason has to come without its own period for the closed message to end
 * in just one.
 */
#include "platform/MessageText.h"

#include "platform/FileErrors.h"

#include <cctype>
#include <cerrno>
#include <gtest/gtest.h>

namespace gritwheel {
namespace {

struct PeriodCase {
    std::string message;
    std::string shown;
};

// Letters and digits as they are, every other byte as _ and two hex digits.
void PrintTo(const PeriodCase& c, std::ostream* out) {
    // GoogleTest finds PrintTo by argument-dependent lookup and uses it to show the parameter.
    // "a." is shown as a_2E, which keeps control bytes and bytes above ASCII out of the output.
    static constexpr char digits[] = "0123456789ABCDEF";
    *out << (c.message.empty() ? "empty" : "");
    for (const char ch : c.message) {
        // isalnum is defined for the values of unsigned char and EOF; a plain char such as 0xE9
        // may be negative, so it is converted first.
        const auto byte = static_cast<unsigned char>(ch);
        // A locale may count bytes from 0x80 up as letters; the second test keeps those in hex.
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

// The edge lies between "-" (0x2D), "." (0x2E) and "/" (0x2F): the first two stay as they are and
// the third gets a period. Blanks, line ends and NUL lie below the edge. The NUL case passes its
// length of 4, because a string made from the bare literal would stop before the NUL.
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

TEST(HexText8Test, GivesEightUpperCaseDigitsWithLeadingZeros) {
    // 0x8A56D5 has six digits and so needs two zeros, while 0x0FFFFFFF and 0x10000000 lie on
    // either side of the point where padding ends.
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

TEST(FileErrorsTest, FileMessagesQuoteThePathAndGiveTheReasonWithoutItsPeriod) {
    const CannotOpenFile open("/some/where/list.txt", ENOENT);
    const CannotCreateFile create("/out/a.bin", EISDIR);
    EXPECT_EQ(std::string(open.what()),
              "Cannot open file \"/some/where/list.txt\". " + SystemReason(ENOENT));
    EXPECT_EQ(std::string(create.what()),
              "Cannot create file \"/out/a.bin\". " + SystemReason(EISDIR));
    // The comparisons above use SystemReason on both sides and so cannot tell a badly ended
    // reason; this loop checks the ending itself. The ASSERT comes first because back() is
    // undefined on an empty string.
    for (const int error : {ENOENT, EISDIR, EACCES, ENOSPC, EFBIG, ENOTDIR}) {
        const std::string reason = SystemReason(error);
        ASSERT_FALSE(reason.empty()) << error;
        EXPECT_NE(reason.back(), '.') << error;
        EXPECT_NE(reason.back(), ' ') << error;
        EXPECT_NE(reason.back(), '\n') << error;
    }
    // The error box adds exactly one period.
    const std::string shown = WithClosingPeriod(open.what());
    EXPECT_EQ(shown.back(), '.');
    // A reason that had kept its own period would end the shown text in two.
    EXPECT_NE(shown[shown.size() - 2], '.');
}

TEST(FileErrorsTest, StreamErrorsCarryTheirFixedTexts) {
    EXPECT_STREQ(StreamReadError().what(), "Stream read error");
    EXPECT_STREQ(StreamWriteError().what(), "Stream write error");
}

} // namespace
} // namespace gritwheel
