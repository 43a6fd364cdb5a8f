// What a loaded name base keeps on the heap: at most the list's size plus 16 bytes a record,
// measured by the allocator in a child of its own, for short lines and for many empty ones.
#include "namebase/NameBase.h"
#include "support/CoreFixture.h"
#include "support/HeapInUse.h"

#include <gtest/gtest.h>

namespace gritwheel {
namespace {

constexpr std::size_t kBytesPerRecord = 16;

struct MemoryCase {
    const char* Label;
    std::size_t Lines;
    // The text of line i, without its break.
    std::string (*Line)(std::size_t i);
};

void PrintTo(const MemoryCase& c, std::ostream* out) {
    *out << c.Label;
}

class NameBaseMemoryTest : public ::testing::TestWithParam<MemoryCase> {};

TEST_P(NameBaseMemoryTest, HoldsAtMostTheListAndSixteenBytesARecord) {
    const MemoryCase& c = GetParam();
    const testing::TempFolder folder;
    const std::string path = folder / "FileNames.list";
    std::string text;
    for (std::size_t i = 0; i < c.Lines; ++i) {
        text.append(c.Line(i)).push_back('\n');
    }
    testing::WriteFile(path, text);
    const std::size_t listSize = text.size();
    text = std::string();

    const testing::ChildReport report = testing::RunInChild([&] {
        const std::size_t before = testing::HeapInUse();
        NameBase base;
        const std::size_t records = LoadNameBase(base, path, testing::LibraryHash(), [] {});
        const std::size_t held = testing::HeapInUse() - before;
        const std::size_t bound = listSize + kBytesPerRecord * records;
        // What the base counts as its own must agree with what the allocator handed out.
        const std::size_t counted = BytesHeld(base);
        if (counted > held || held - counted > held / 100) {
            return "counted " + std::to_string(counted) + " of " + std::to_string(held);
        }
        return std::to_string(records) + " records, " +
               (held <= bound ? "within the bound"
                              : std::to_string(held) + " bytes held over " + std::to_string(bound));
    });
    EXPECT_EQ(report.Text, std::to_string(c.Lines) + " records, within the bound");
}

INSTANTIATE_TEST_SUITE_P(Lists, NameBaseMemoryTest,
                         ::testing::Values(MemoryCase{"ten million empty lines", 10000000,
                                                      [](std::size_t) { return std::string(); }},
                                           MemoryCase{
                                               "a million paths", 1000000, [](std::size_t i) {
                                                   return "data/dir" + std::to_string(i % 1000) +
                                                          "/file" + std::to_string(i) + ".bin";
                                               }}));

} // namespace
} // namespace gritwheel
