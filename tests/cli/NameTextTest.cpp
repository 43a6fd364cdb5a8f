// The text rules of rows on their own: escaped names (namebase), json name members.
#include "namebase/NameText.h"

#include "diff/JsonText.h"

#include <gtest/gtest.h>
#include <string>

namespace {

using gritwheel::EscapedName;
using gritwheel::JsonNameMembers;

struct EscapeCase {
    const char* Label;
    std::string Name;
    std::string Shown;
};

// GoogleTest finds this overload by the argument's namespace and prints the label instead of the
// raw bytes of the struct.
void PrintTo(const EscapeCase& escape, std::ostream* out) {
    *out << escape.Label;
}

class EscapedNameTest : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(EscapedNameTest, ShowsEveryControlByteAsText) {
    EXPECT_EQ(EscapedName(GetParam().Name), GetParam().Shown);
}

// The label becomes the end of the test's name, so it must be unique and without spaces. The Nul
// row gives its length, since a string built from the bare literal would stop at the zero byte and
// hold just "a".
INSTANTIATE_TEST_SUITE_P(
    Bytes, EscapedNameTest,
    ::testing::Values(EscapeCase{"Plain", "data/cars/car.dds", "data/cars/car.dds"},
                      EscapeCase{"Tab", "a\tb", "a\\tb"}, EscapeCase{"LineFeed", "a\nb", "a\\nb"},
                      EscapeCase{"CarriageReturn", "a\rb", "a\\rb"},
                      EscapeCase{"Backslash", "a\\nb", "a\\\\nb"},
                      EscapeCase{"Escape", "\x1B[2J", "\\x1B[2J"},
                      EscapeCase{"Delete", "\x7F", "\\x7F"},
                      EscapeCase{"Nul", std::string("a\0b", 3), "a\\x00b"},
                      EscapeCase{"LastControlByte", "\x1F", "\\x1F"},
                      EscapeCase{"HighBytesStay", "\x80\xC3\xA9\xFF", "\x80\xC3\xA9\xFF"},
                      EscapeCase{"Empty", "", ""}),
    [](const ::testing::TestParamInfo<EscapeCase>& row) { return row.param.Label; });

TEST(EscapedName, DistinctNamesStayDistinct) {
    // The escape of one name is never the plain text of another.
    EXPECT_NE(EscapedName("a\tb"), EscapedName("a\\tb"));
    // The backslash is doubled: the ESC byte gives \x1B, while the four typed characters \x1B give
    // \\x1B.
    EXPECT_NE(EscapedName("\x1B"), EscapedName("\\x1B"));
}

TEST(JsonNameMembers, GivesTheBytesOfNamesThatAreNotUtf8Only) {
    EXPECT_EQ(JsonNameMembers("data/menu.xml"), "\"name\": \"data/menu.xml\"");
    EXPECT_EQ(JsonNameMembers("A\xC3\x83"), "\"name\": \"A\xC3\x83\"");
    EXPECT_EQ(JsonNameMembers("A\xC3"), "\"name\": \"A\\u00C3\", \"name_bytes\": \"41C3\"");
    // Overlong and surrogate forms are not UTF-8 either.
    EXPECT_EQ(JsonNameMembers("\xC0\xAF"),
              "\"name\": \"\\u00C0\\u00AF\", \"name_bytes\": \"C0AF\"");
    EXPECT_EQ(JsonNameMembers("\xED\xA0\x80"),
              "\"name\": \"\\u00ED\\u00A0\\u0080\", \"name_bytes\": \"EDA080\"");
    // Under another key, its bytes take that key's name.
    EXPECT_EQ(JsonNameMembers("archive", "A\xC3"),
              "\"archive\": \"A\\u00C3\", \"archive_bytes\": \"41C3\"");
    EXPECT_EQ(JsonNameMembers("archive", "a.xpac"), "\"archive\": \"a.xpac\"");
}

TEST(JsonNameMembers, EscapesQuotesBackslashesAndControlBytes) {
    // Control bytes are valid UTF-8, so they are escaped but bring no name_bytes.
    EXPECT_EQ(JsonNameMembers("a\"b\\c\x01\x7F"), "\"name\": \"a\\\"b\\\\c\\u0001\\u007F\"");
}

} // namespace
