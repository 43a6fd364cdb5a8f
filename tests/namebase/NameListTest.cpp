// The packed list reads back line by line, by index and by iteration, as it was given.
#include "namebase/NameList.h"

#include "namebase/LineSplitter.h"
#include "support/CoreFixture.h"

#include <gtest/gtest.h>

namespace gritwheel {
namespace {

using testing::SplitLines;

TEST(NameListTest, ReadsBackEveryLineByIndexAndInOrder) {
    const std::vector<std::string> lines{"data/menu.xml", "", " spaced ", "", "last/line"};
    const NameList list(lines);
    ASSERT_EQ(list.size(), lines.size());
    EXPECT_FALSE(list.empty());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(list[i], lines[i]) << i;
    }
    std::vector<std::string> iterated;
    for (const std::string_view line : list) {
        iterated.emplace_back(line);
    }
    EXPECT_EQ(iterated, lines);
    EXPECT_EQ(list, (NameList{"data/menu.xml", "", " spaced ", "", "last/line"}));
    EXPECT_NE(list, (NameList{"data/menu.xml", "", " spaced ", "last/line"}));
    EXPECT_NE(list, (NameList{"data/menu.xml", "", " spaced", "", "last/line"}));
}

TEST(NameListTest, EmptyListsHaveNoLines) {
    for (const NameList& list : {NameList(), NameList{}, SplitLines(""), SplitLines("\0x")}) {
        EXPECT_TRUE(list.empty());
        EXPECT_EQ(list.size(), 0u);
        EXPECT_EQ(list.begin(), list.end());
    }
    const NameList oneEmptyLine = SplitLines("\n");
    ASSERT_EQ(oneEmptyLine.size(), 1u);
    EXPECT_EQ(oneEmptyLine[0], "");
}

// Packed in place, the list keeps no more than the text it was given and a start a line.
TEST(NameListTest, PackedListHoldsItsTextAndFourBytesALine) {
    std::string text;
    for (int i = 0; i < 100000; ++i) {
        text += "folder/file" + std::to_string(i) + "\r\n";
    }
    // The buffer is kept as it came, so its capacity counts, not just the text in it.
    const std::size_t buffer = text.capacity();
    const NameList list = SplitLinesInPlace(std::move(text));
    ASSERT_EQ(list.size(), 100000u);
    EXPECT_EQ(list[99999], "folder/file99999");
    EXPECT_LE(list.BytesHeld(), buffer + 4 * (list.size() + 1));
}

} // namespace
} // namespace gritwheel
