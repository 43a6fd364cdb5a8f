// What an append to a list holds while it chooses its lines: the list once, not a copy beside
// it, measured by the allocator in a child of its own.
#include "recovery/ListAppend.h"
#include "support/ChildProcess.h"
#include "support/CoreFixture.h"
#include "support/HeapInUse.h"

#include <gtest/gtest.h>

namespace gritwheel {
namespace {

TEST(ListAppendMemoryTest, AListOfOneHugeLineIsHeldOnceWhileTheLinesAreChosen) {
    constexpr std::size_t kLineBytes = std::size_t{64} << 20;
    const testing::TempFolder folder;
    const std::string list = folder / "names.list";
    testing::WriteFile(list, std::string(kLineBytes, 'a') + "\n");
    const testing::ChildReport report = testing::RunInChild([&] {
        const std::size_t before = testing::HeapInUse();
        std::size_t whileChoosing = 0;
        const std::size_t added = AppendChosenLinesToList(list, false, [&](const NameList& lines) {
            whileChoosing = testing::HeapInUse();
            return std::vector<std::string>{lines.size() == 1 ? "new.dds" : "wrong.dds"};
        });
        return std::to_string(added) + " " +
               testing::HeldAgainst(before, whileChoosing, kLineBytes + kLineBytes / 8);
    });
    EXPECT_EQ(report.Text, "1 within the bound");
    EXPECT_EQ(testing::ReadFile(list).substr(kLineBytes), "\nnew.dds\n");
}

} // namespace
} // namespace gritwheel
